// Conversations: the results of the open conversation's own calls.
#include "state/update/reduce.hpp"

namespace quorvane::update {

Effect reduce_conversations(AppState& state, ConversationsMsg msg) {
    struct Handlers {
        AppState& s;
        // The read mark's outcome is not shown; the next conversation list tells the truth.
        Effect operator()(msg::MarkReadDone&) { return Effect::none(); }
        // The conversation arrives with the list; a failure lets the next friends delivery ask again.
        Effect operator()(msg::DirectConversationEnsured& m) {
            if (!m.result) s.friends.direct_conversation_asked.erase(m.friend_user_id);
            return Effect::none();
        }
        Effect operator()(msg::ConversationStoreLoaded& m) {
            s.conversations.conversation_store = m.store;
            s.conversations.conversation_allows_storage = m.conversation_allows_storage;
            return Effect::none();
        }
    };
    return std::visit(Handlers{state}, msg);
}

}  // namespace quorvane::update
