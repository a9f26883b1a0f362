// Calls and voice: the outcome of call requests.
#include "state/update/reduce.hpp"

namespace quorvane::update {

Effect reduce_calls(AppState& state, CallsMsg msg) {
    auto& done = std::get<msg::CallRequestDone>(msg);
    // A failed request shows in the call's status line and in the conversation it belongs to.
    if (done.error) {
        state.calls.call_status = *done.error;
        state.conversations.chat_error = std::move(*done.error);
    }
    return Effect::none();
}

}  // namespace quorvane::update
