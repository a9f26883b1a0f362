#pragma once
// Sleeps, one-shot timers and intervals on the steady clock.
#include <chrono>

#include "runtime/asio.hpp"

namespace quorvane::runtime {

using Clock = std::chrono::steady_clock;

//! Waits for `d` on the calling task's executor; an abort ends the wait.
Task<void> sleep_for(Clock::duration d);
Task<void> sleep_until(Clock::time_point t);

//! When the tick after one that fell due at `due` is due. A tick that comes late (a stall, a
//! sleeping machine) is followed by one full period from now, not by a burst of the ticks missed
//! meanwhile, which would flood the backend with requests.
Clock::time_point next_tick_due(Clock::time_point due, Clock::time_point now, Clock::duration period);

//! Periodic ticks: the first is due at once, each next one a period after the previous due time.
class Interval {
public:
    Interval(const Executor& ex, Clock::duration period);
    //! Waits for the next tick.
    Task<void> tick();
    Clock::duration period() const { return period_; }

private:
    asio::steady_timer timer_;
    Clock::duration period_;
    Clock::time_point due_;
};

}  // namespace quorvane::runtime
