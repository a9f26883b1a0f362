/*
 * Completes parked waits by posting their handlers to the waiters' own executors; a wait whose
 * take() yields nothing is skipped, not completed twice.
 */
#include "runtime/wait_until.hpp"

namespace quorvane::runtime::detail {

void complete_wait(ParkedWait::Resume r, ErrorCode ec) {
    asio::post(r.executor, [slot = r.outer, h = std::move(r.handler), ec]() mutable {
        if (slot.is_connected()) slot.clear();
        std::move(h)(ec);
    });
}

void WaitList::Woken::wake_all(std::vector<std::shared_ptr<ParkedWait>> waits) {
    for (auto& w : waits)
        if (auto r = w->take()) complete_wait(std::move(*r), {});
}

}  // namespace quorvane::runtime::detail
