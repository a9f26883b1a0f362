/*
 * Builds coroutine sleeps and periodic ticks on steady-clock timers; an interval carries an
 * absolute due time from tick to tick, so small delays do not add up.
 */
#include "runtime/timer.hpp"

namespace quorvane::runtime {

Task<void> sleep_until(Clock::time_point t) {
    asio::steady_timer timer(co_await asio::this_coro::executor, t);
    co_await timer.async_wait(use_awaitable);
}

Task<void> sleep_for(Clock::duration d) { co_await sleep_until(Clock::now() + d); }

Clock::time_point next_tick_due(Clock::time_point due, Clock::time_point now, Clock::duration period) {
    const auto next = due + period;
    // With due 100 and period 10, now 104 gives 110, but now 125 gives 135.
    return next > now ? next : now + period;
}

Interval::Interval(const Executor& ex, Clock::duration period)
    : timer_(ex), period_(period), due_(Clock::now()) {}

Task<void> Interval::tick() {
    timer_.expires_at(due_);
    co_await timer_.async_wait(use_awaitable);
    due_ = next_tick_due(due_, Clock::now(), period_);
}

}  // namespace quorvane::runtime
