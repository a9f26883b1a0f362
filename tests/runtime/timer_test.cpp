#include "runtime/timer.hpp"

#include <gtest/gtest.h>

using namespace quorvane::runtime;
using namespace std::chrono_literals;

TEST(Interval, ALateTickIsFollowedByOneFullPeriodNotABurst) {
    const Clock::time_point t0{};
    struct Case {
        Clock::duration now;
        Clock::duration expected;
    } cases[] = {
        {1s, 5s},       // on time: the next tick keeps its place
        {5s, 10s},      // exactly at the next due time: counted as late, one period from now
        {7s, 12s},      // a little late
        {3600s, 3605s}, // after a long sleep: no catch-up of the 720 ticks missed
    };
    for (const auto& c : cases)
        EXPECT_EQ(next_tick_due(t0, t0 + c.now, 5s), t0 + c.expected) << c.now.count();
}
