/*
 * Runs the plain message timers on one loop, `timer`, which sends the same message at each
 * interval tick until a send fails; the task functions after it only pick the period, the message
 * and whether the first tick is dropped.
 */
#include "rt/subscriptions/timers.hpp"

#include <algorithm>

namespace quorvane::app {

runtime::Task<void> timer(AppSender tx, runtime::Clock::duration period, StateMsg msg, bool skip_first) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    runtime::Interval interval(ex, period);
    // The first tick is due at once: without this a toast's turn would end as it began.
    if (skip_first) co_await interval.tick();
    for (;;) {
        co_await interval.tick();
        if (!tx.send(msg)) co_return;
    }
}

runtime::Task<void> tick_timer(AppSender tx) {
    return timer(std::move(tx), tick_period, WindowMsg{msg::Tick{}}, false);
}

runtime::Task<void> toast_turn_timer(AppSender tx, std::uint64_t shown) {
    return timer(std::move(tx), toast_turn, WindowMsg{msg::ToastTimeUp{shown}}, true);
}

runtime::Task<void> members_panel_timer(AppSender tx) {
    return timer(std::move(tx), members_panel_period, WindowMsg{msg::MembersPanelAnimationTick{}}, false);
}

runtime::Clock::duration outbox_retry_wait(int failures) {
    runtime::Clock::duration wait = outbox_retry_first;
    // Doubling stops at the cap, so a large count can't overflow: 3 failures give 8 s, 6 reach 64
    // s and are cut to 60, 0 or 1 leave 2 s.
    for (int i = 1; i < failures && wait < outbox_retry_max; ++i) wait *= 2;
    return std::min<runtime::Clock::duration>(wait, outbox_retry_max);
}

runtime::Task<void> outbox_retry_timer(AppSender tx, runtime::Clock::duration wait) {
    return timer(std::move(tx), wait, MessagesMsg{msg::RetryOutbox{}}, true);
}

runtime::Task<void> update_check_timer(AppSender tx, runtime::Clock::duration period) {
    return timer(std::move(tx), period, WindowMsg{msg::CheckForUpdates{}}, true);
}

}  // namespace quorvane::app
