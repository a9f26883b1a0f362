#pragma once
// When the realtime socket pings and when it counts as lost: the first ping leaves a period after
// the socket opened and the next ones a period apart; a ping waits for an answer (any message
// counts) until the answer limit has passed, and the pings that follow meanwhile keep the first
// one's deadline. A value, so that its times are checked without a clock.
#include <algorithm>
#include <chrono>
#include <optional>

#include "runtime/timer.hpp"

namespace quorvane::ws {

struct PingWatch {
    using Clock = runtime::Clock;
    Clock::duration period;
    Clock::duration answer_limit;
    Clock::time_point next_ping;
    //! While a ping waits for its answer: when the socket counts as lost.
    std::optional<Clock::time_point> answer_due;

    static PingWatch opened_at(Clock::time_point opened, Clock::duration period, Clock::duration answer_limit) {
        return {period, answer_limit, opened + period, std::nullopt};
    }
    //! When to look again: the next ping, or the answer's deadline when that comes first.
    Clock::time_point wake() const { return answer_due ? std::min(next_ping, *answer_due) : next_ping; }
    //! A message came: the ping that waited is answered.
    void heard() { answer_due.reset(); }
    //! No answer came in time: the connection is dead, though nothing closed it.
    bool lost(Clock::time_point now) const { return answer_due && now >= *answer_due; }
    bool ping_due(Clock::time_point now) const { return now >= next_ping; }
    //! A ping went out at `now`.
    void pinged(Clock::time_point now) {
        next_ping = runtime::next_tick_due(next_ping, now, period);
        if (!answer_due) answer_due = now + answer_limit;
    }
};

}  // namespace quorvane::ws
