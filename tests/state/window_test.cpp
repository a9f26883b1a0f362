#include "state/update/reduce.hpp"

#include "loop_harness.hpp"
#include "rt/subscriptions/subscription_set.hpp"
#include "util/raw_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace q = quorvane;
namespace msg = quorvane::msg;
using quorvane::testing::LoopHarness;

namespace {

q::StateMsg window(q::WindowMsg m) { return q::StateMsg(std::move(m)); }

bool wants(const q::AppState& s, std::string_view key) {
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    for (const auto& sub : q::app::subscriptions(s, tx))
        if (sub.key == key) return true;
    return false;
}

}  // namespace

TEST(Toast, ExpiresOnTheTickAtLeastThreeSecondsAfterItWasSet) {
    struct Case {
        std::chrono::milliseconds age;
        bool kept;
    } cases[] = {{std::chrono::milliseconds(0), true},
                 {std::chrono::milliseconds(2900), true},
                 {std::chrono::milliseconds(3000), false},
                 {std::chrono::milliseconds(60000), false}};
    for (const auto& c : cases) {
        q::AppState s;
        s.set_toast("Saved");
        s.toast.toast_at -= c.age;
        EXPECT_TRUE(q::update::reduce(s, window(msg::Tick{})).is_none());
        EXPECT_EQ(s.toast.toast.has_value(), c.kept) << c.age.count();
    }
}

TEST(Toast, TicksRunWhileAToastWaitsEvenSignedOut) {
    q::AppState s;
    EXPECT_FALSE(wants(s, "tick"));
    s.set_toast("Tray icon unavailable");
    EXPECT_TRUE(wants(s, "tick"));
    s.toast.toast.reset();
    s.connection.session = q::api::AuthSession{};
    EXPECT_TRUE(wants(s, "tick"));
}

TEST(WindowArea, ClosingQuitsWithoutTrayAndHidesWithIt) {
    q::AppState s;
    q::update::reduce(s, window(msg::WindowCloseRequested{}));
    EXPECT_EQ(s.window.window_request, q::WindowQuit);
    EXPECT_TRUE(s.window.window_visible);
    s.window = {};
    s.window.tray_ready = true;
    q::update::reduce(s, window(msg::WindowCloseRequested{}));
    EXPECT_EQ(s.window.window_request, q::WindowHide);
    EXPECT_FALSE(s.window.window_visible);
}

TEST(WindowArea, CloseCommandReachesTheWindowBeforeTheSnapshot) {
    LoopHarness h;
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));
    const auto before = h.outputs().size();
    h.post(window(msg::WindowCloseRequested{}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        return s.window.window_request == q::WindowNone && h.outputs().size() >= before + 2;
    }));
    const auto out = h.outputs();
    EXPECT_EQ(std::string(out.begin() + before, out.begin() + before + 2), "2S");
    EXPECT_EQ(h.window_commands(), std::vector<std::uint8_t>{q::WindowQuit});
}

TEST(PanelDrag, ClampsEachPanelAndIgnoresMovesWithoutDrag) {
    struct Case {
        std::uint8_t panel;
        float from, to;
        float sidebar, members;
    } cases[] = {
        {1, 500, 450, 260, 270},   // 50 px to the left widens the members panel
        {1, 500, 300, 260, 360},   // clamped
        {1, 500, 600, 260, 180},   // clamped
        {0, 260, 100, 180, 220},   // the side panel stays at 180
        {0, 260, 300, 300, 220},
        {0, 260, 900, 420, 220},
        {2, 260, 900, 260, 220},   // no drag: nothing moves
    };
    for (const auto& c : cases) {
        q::AppState s;
        q::update::reduce(s, window(msg::BeginPanelResize{c.panel}));
        q::update::reduce(s, window(msg::MovePanelResize{c.from}));
        EXPECT_EQ(s.panels.sidebar_width, 260.0f);  // the first move only records the start
        q::update::reduce(s, window(msg::MovePanelResize{c.to}));
        EXPECT_EQ(s.panels.sidebar_width, c.sidebar) << int(c.panel) << " to " << c.to;
        EXPECT_EQ(s.panels.members_panel_width, c.members) << int(c.panel) << " to " << c.to;
        EXPECT_EQ(s.panels.members_panel_pos, c.members);
        EXPECT_EQ(s.panels.members_panel_target, c.members);
    }
}

TEST(PanelDrag, EndingTheDragSavesBothWidths) {
    LoopHarness h;
    h.post(window(msg::BeginPanelResize{1}));
    h.post(window(msg::MovePanelResize{400}));
    h.post(window(msg::MovePanelResize{350.5f}));
    h.post(window(msg::EndPanelResize{}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.panels.panel_drag == 2 && s.panels.members_panel_width > 220; }));
    EXPECT_EQ(read_raw(h.data_dir() / "panel_prefs.txt"), "260,269.5");
}

TEST(MembersPanel, AnimatesToTheTargetAndStopsItsTimer) {
    q::AppState s;
    q::update::reduce(s, window(msg::ToggleMembersPanel{}));
    EXPECT_FALSE(s.panels.members_panel_open);
    EXPECT_EQ(s.panels.members_panel_target, 28.0f);
    q::update::reduce(s, window(msg::MembersPanelAnimationTick{}));
    EXPECT_NEAR(s.panels.members_panel_pos, 166.24f, 1e-3);

    // Through the real timer: ticks arrive every 16 ms until the panel has arrived.
    LoopHarness h;
    h.post(window(msg::ToggleMembersPanel{}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& st) { return st.panels.members_panel_pos == 28.0f; }));
    h.post(window(msg::ToggleMembersPanel{}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& st) { return st.panels.members_panel_pos == 220.0f; }));
    EXPECT_TRUE(h.read([](const q::AppState& st) { return st.panels.members_panel_open; }));
}
