// Conversations: the results of the open conversation's own calls.
#include "state/update/reduce.hpp"

namespace quorvane::update {

Effect reduce_conversations(AppState& state, ConversationsMsg msg) {
    struct Handlers {
        AppState& state;
        // The read mark's outcome is not shown; the next conversation list tells the truth.
        Effect operator()(msg::MarkReadDone&) { return Effect::none(); }
        Effect operator()(msg::ConversationStoreLoaded& m) {
            state.conversations.conversation_store = m.store;
            state.conversations.conversation_allows_storage = m.conversation_allows_storage;
            return Effect::none();
        }
    };
    return std::visit(Handlers{state}, msg);
}

}  // namespace quorvane::update
