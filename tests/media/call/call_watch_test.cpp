// The connection watch with its shipped period (25 s) and with a shorter one.
#include <gtest/gtest.h>

#include "event_log.hpp"
#include "media/call/call_media_tasks.hpp"
#include "runtime/runtime.hpp"
#include "util/log.hpp"

namespace quorvane::media {
namespace {

using namespace std::chrono_literals;
using testing::EventLog;

constexpr std::uint8_t failed_kind = 4;

TEST(CallWatch, ShippedPeriodFailsOnlyTheCallThatNeverConnected) {
    const auto shipped = CallTimings{}.connect_timeout;
    ASSERT_EQ(shipped, 25s);
    runtime::Runtime rt(1);
    EventLog connected_log, never_log;
    auto connected = std::make_shared<CallConnection>(), never = std::make_shared<CallConnection>();
    // Taken by the callee, but never connected: the transport's state is what happened.
    never->answered = true;
    never->local_candidates = 3;
    never->remote_candidates = 1;
    never->set_ice_state(webrtc::IceConnectionState::Checking);
    runtime::spawn(rt.executor(), watch_call_connection(connected, connected_log.start(rt.executor()), shipped));
    runtime::spawn(rt.executor(), watch_call_connection(never, never_log.start(rt.executor()), shipped));
    // The watch looks once, when its period is over: a call connected by then is left alone,
    // whenever in the period it connected.
    connected->connected = true;
    EXPECT_FALSE(never_log.wait_for_kind(failed_kind, shipped - 1s)) << "nothing before 25 s";
    ASSERT_TRUE(never_log.wait_for_kind(failed_kind, 10s));
    using Kind = api::call_event::Failed::Kind;
    EXPECT_EQ(never_log.events().front(),
              api::CallEvent(api::call_event::Failed{
                  .kind = Kind::TimedOut, .ice = api::IceState::Checking, .local_candidates = 3, .remote_candidates = 1}));
    ASSERT_TRUE(connected_log.wait([&](const auto&) { return connected_log.ended(); }, 10s));
    EXPECT_TRUE(connected_log.events().empty());
    rt.shutdown();
}

TEST(CallWatch, ShorterPeriodAndASessionThatIsOver) {
    runtime::Runtime rt(1);
    log::Capture logged;
    EventLog never_log, over_log;
    auto never = std::make_shared<CallConnection>(), over = std::make_shared<CallConnection>();
    over->over = true;
    runtime::spawn(rt.executor(), watch_call_connection(never, never_log.start(rt.executor()), 200ms));
    runtime::spawn(rt.executor(), watch_call_connection(over, over_log.start(rt.executor()), 200ms));
    ASSERT_TRUE(never_log.wait_for_kind(failed_kind, 2s));
    // Nobody took the call: the user is told so in plain words, the log keeps the detail.
    EXPECT_EQ(never_log.events().front(), api::CallEvent(api::call_event::Failed{api::call_event::Failed::Kind::NoAnswer}));
    EXPECT_NE(logged.text().find("Connection timed out (ICE state: Unspecified, local candidates: 0, remote: 0)"),
              std::string::npos)
        << logged.text();
    ASSERT_TRUE(over_log.wait([&](const auto&) { return over_log.ended(); }, 2s));
    EXPECT_TRUE(over_log.events().empty()) << "a call that has ended is not failed afterwards";
    rt.shutdown();
}

}  // namespace
}  // namespace quorvane::media
