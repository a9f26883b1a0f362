// The message sound's gate: one sound per window that starts at an accepted sound.
#include <gtest/gtest.h>

#include "platform/sound_requests.hpp"

namespace q = quorvane;
using namespace std::chrono_literals;

namespace {

// Drives the gate with made-up times instead of the running clock, so results do not depend on
// when or how fast the tests run. admitted() feeds one gate a rising list of offsets and returns
// those it let through; the gate keeps its window between calls.
std::vector<int> admitted(q::platform::MessageSoundGate& gate, const std::vector<int>& requests_ms) {
    const auto start = std::chrono::steady_clock::time_point{} + 1h;
    std::vector<int> out;
    for (const int ms : requests_ms) {
        if (gate.admit(start + std::chrono::milliseconds(ms))) out.push_back(ms);
    }
    return out;
}

TEST(MessageSoundGate, ABurstGivesOneSoundPerWindow) {
    struct Case {
        const char* name;
        std::chrono::nanoseconds period;
        std::vector<int> requests;
        std::vector<int> played;
    };
    std::vector<int> every_300_for_2s;
    // Requests fall at 0, 300, up to 1800. After 0, the first at least 800 ms later is 900; 1200
    // and 1500 are too close to that, and 1800 plays.
    for (int ms = 0; ms <= 2000; ms += 300) every_300_for_2s.push_back(ms);
    const std::vector<Case> cases{
        {"the shipped period: 500 ms later is swallowed, 900 ms plays", q::platform::message_sound_period,
         {0, 500, 900}, {0, 900}},
        {"the shipped period, every 300 ms for 2 s", q::platform::message_sound_period, every_300_for_2s,
         {0, 900, 1800}},
        {"exactly one period later plays", q::platform::message_sound_period, {0, 799, 800}, {0, 800}},
        {"an injected 200 ms period", 200ms, {0, 100, 200, 300, 450}, {0, 200, 450}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        q::platform::MessageSoundGate gate(c.period);
        EXPECT_EQ(admitted(gate, c.requests), c.played);
    }
    EXPECT_EQ(q::platform::message_sound_period, 800ms);
}

TEST(MessageSoundGate, ASwallowedRequestOneNanosecondShortDoesNotMoveTheWindow) {
    q::platform::MessageSoundGate gate;
    const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
    EXPECT_TRUE(gate.admit(t0));
    // If a refused request restarted the window, the next one, a nanosecond later, would be
    // refused as well.
    EXPECT_FALSE(gate.admit(t0 + 800ms - 1ns));
    EXPECT_TRUE(gate.admit(t0 + 800ms));
}

}  // namespace
