#include "media/call/call_session.hpp"

#include <utility>

namespace quorvane::media {

runtime::Task<void> run_call_session(CallSession session, CallEventSender events) {
    (void)session;
    api::CallEvent failed = api::call_event::Failed{"Could not set up audio codecs"};
    auto posted = events.send(std::move(failed));
    co_await std::move(posted);
}

}  // namespace quorvane::media
