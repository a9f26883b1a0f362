#include "app/app_loop.hpp"

#include "loop_harness.hpp"
#include "state/held_in_area.hpp"
#include "util/log.hpp"

#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace q = quorvane;
namespace msg = quorvane::msg;
using quorvane::testing::held_in_area;
using quorvane::testing::LoopHarness;

TEST(AppLoop, PublishesAFirstSnapshotBeforeAnyMessage) {
    LoopHarness h;
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return h.snapshots() >= 1; }));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));
    // The connect result is a step of its own, and every ordinary step publishes.
    EXPECT_GE(h.snapshots(), 2u);
}

TEST(AppLoop, QuietTicksPublishNothing) {
    // The start's own results publish as they come, in either order: the client, and the saved
    // sign-in read from disk. Both are in before counting.
    std::atomic<bool> session_read{false};
    LoopHarness::Options o;
    o.on_message = [&session_read](const q::StateMsg& m) {
        if (held_in_area<q::ConnectionMsg, msg::SavedSessionLoaded>(m)) session_read = true;
    };
    LoopHarness h(o);
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return s.connection.client != nullptr && session_read; }));
    const auto before = h.snapshots();
    const auto steps = h.steps();
    // Two quiet steps, then one that always publishes.
    h.post(q::WindowMsg{msg::Tick{}});
    h.post(q::WindowMsg{msg::HeartbeatDone{}});
    h.post(q::WindowMsg{msg::MovePanelResize{1}});
    // Start-up ticks from the real timers count as steps too, so wait for the last posted
    // step's own snapshot: the messages run in order, so the quiet ones ran before it.
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return h.steps() >= steps + 3 && h.snapshots() > before; }));
    EXPECT_EQ(h.snapshots(), before + 1);
}

TEST(SnapshotRule, TicksPublishOnlyVisibleChanges) {
    q::AppState after;
    const auto tick = q::app::snapshot_rule(q::WindowMsg{msg::Tick{}});
    const auto beat = q::app::snapshot_rule(q::WindowMsg{msg::HeartbeatDone{}});
    const auto other = q::app::snapshot_rule(q::WindowMsg{msg::ToggleMembersPanel{}});
    const q::app::Shown quiet{};
    const q::app::Shown toast{1, "", 0};  // a toast shown before the step
    const q::app::Shown firefox{0, "Firefox", 0};
    const q::app::Shown one_message{0, "", 1};
    EXPECT_FALSE(q::app::publish_after(tick, quiet, after));
    EXPECT_TRUE(q::app::publish_after(tick, toast, after));  // the toast went
    EXPECT_TRUE(q::app::publish_after(tick, firefox, after));
    EXPECT_TRUE(q::app::publish_after(tick, one_message, after));  // an expired message was hidden
    EXPECT_FALSE(q::app::publish_after(beat, firefox, after));
    EXPECT_TRUE(q::app::publish_after(other, quiet, after));
    after.set_toast(q::said_toast(q::ToastCause::StoreNotice, "x"));
    EXPECT_TRUE(q::app::publish_after(beat, quiet, after));
    // The next toast of a queue is a change too, though a toast showed before and after.
    const auto first_toast = q::app::Shown::of(after);
    after.set_toast(q::said_toast(q::ToastCause::StoreNotice, "y"));
    EXPECT_FALSE(q::app::publish_after(tick, first_toast, after));
    after.next_toast();
    EXPECT_TRUE(q::app::publish_after(tick, first_toast, after));
    after.toast = {};
    // The user's own card shows the activity live; another user's does not.
    after.connection.session = q::api::AuthSession{};
    after.connection.session->user_id = "me";
    after.profile.profile_card = q::api::UserProfile{};
    after.profile.profile_card->user_id = "other";
    EXPECT_FALSE(q::app::publish_after(tick, quiet, after));
    after.profile.profile_card->user_id = "me";
    EXPECT_TRUE(q::app::publish_after(tick, quiet, after));
}

// The typing line's periods come from the loop's timing: the composer's interval as it is, and a
// name that wrote stays off the line as long as the typing table may still hold it.
TEST(AppLoop, TheTypingLineTakesItsPeriodsFromTheLoopsTiming) {
    using namespace std::chrono_literals;
    q::subscriptions::LiveTiming shortened = q::subscriptions::shipped_timing;
    shortened.typing = {.tick = 100ms, .expiry = 1s, .interval = 200ms};
    const struct Row {
        const char* name;
        q::subscriptions::LiveTiming timing;
        q::MonoClock::duration interval, gone_window;
    } rows[] = {
        {"shipped", q::subscriptions::shipped_timing, 2s, 6s},
        {"shortened", shortened, 200ms, 1100ms},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LoopHarness::Options o;
        o.timing = row.timing;
        LoopHarness h(o);
        const auto periods = h.read([](const q::AppState& s) { return s.typing_periods; });
        EXPECT_EQ(periods.interval, row.interval);
        EXPECT_EQ(periods.gone_window, row.gone_window);
    }
    EXPECT_EQ(q::AppState{}.typing_periods.gone_window, 6s);
}

TEST(AppLoop, StopsPromptlyEvenRightAfterStart) {
    for (int i = 0; i < 5; ++i) LoopHarness h;
}

TEST(AppLoop, ASnapshotShowsTheStepThatWasPosted) {
    LoopHarness h;
    h.post(q::WindowMsg{msg::ToggleMembersPanel{}});
    EXPECT_TRUE(h.wait_for_snapshot([](const q::AppState& s) { return !s.panels.members_panel_open; }));
}

// The loop reads the clocks before the first snapshot and before each step: the state a step
// leaves holds the time it ran at, from the system's clocks.
TEST(AppLoop, EachStepRunsAtTheTimeTheLoopReadBeforeIt) {
    const q::StepTime start = q::app::read_clocks();
    LoopHarness h;
    const q::StepTime first = h.read([](const q::AppState& s) { return s.now; });
    const q::StepTime posted = q::app::read_clocks();
    h.post(q::WindowMsg{msg::ToggleMembersPanel{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.panels.members_panel_open; }));
    const q::StepTime stepped = h.read([](const q::AppState& s) { return s.now; });
    const q::StepTime end = q::app::read_clocks();
    EXPECT_TRUE(first.mono >= start.mono && first.mono <= posted.mono);
    EXPECT_TRUE(stepped.mono >= posted.mono && stepped.mono <= end.mono);
    EXPECT_GE(stepped.wall_ms, posted.wall_ms);
    EXPECT_LE(stepped.wall_ms, end.wall_ms);
}

// A failure inside the loop ends it with the fatal line, a quit request for the window and a
// failed thread, so the process exits with a failure status.
TEST(NetworkThread, ALoopFailureIsFatalAndQuits) {
    struct Failing : q::app::LoopObserver {
        std::atomic<int> quits{0};
        void window_command(std::uint8_t c) override {
            if (c == q::WindowQuit) ++quits;
        }
        void publish_snapshot(const q::AppState&) override { throw std::runtime_error("snapshot failed"); }
    } observer;
    PrivateHome home;
    q::log::Capture capture;
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    q::app::NetworkThread thread("http://127.0.0.1:9", q::app::read_start_files(home.data_dir()), std::move(rx), tx, observer, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!thread.failed() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    thread.stop();
    EXPECT_TRUE(thread.failed());
    EXPECT_EQ(observer.quits.load(), 1);
    EXPECT_EQ(capture.text(), "fatal: update loop panicked: snapshot failed\n");
}
