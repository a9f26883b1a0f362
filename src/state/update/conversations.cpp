// Conversations: the results of the open conversation's own calls.
#include "state/update/reduce.hpp"

namespace quorvane::update {

Effect reduce_conversations(AppState&, ConversationsMsg msg) {
    struct Handlers {
        // The read mark's outcome is not shown; the next conversation list tells the truth.
        Effect operator()(msg::MarkReadDone&) { return Effect::none(); }
    };
    return std::visit(Handlers{}, msg);
}

}  // namespace quorvane::update
