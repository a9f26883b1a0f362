// The screen-share picker through the real loop: opening it runs the real listing of the X
// desktop (a private Xvfb with one window), the rows come back by their ids, and without an X
// display the user is told why the picker stays empty.
#include <gtest/gtest.h>

#include <cstdio>

#include "loop_harness.hpp"
#include "util/env_guard.hpp"
#include "util/environment.hpp"
#include "x_desktop.hpp"
#include "x_windows.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
using q::testing::LoopHarness;
using Kind = quorvane::api::ShareSource::Kind;

namespace {

bool listed(const q::AppState& s) { return !s.calls.share.share_sources.empty(); }

std::string hex_id(std::uint32_t window) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

}  // namespace

TEST(ScreenShareRoad, ThePickerListsTheDesktopsScreensAndWindowsByTheirIds) {
    q::testing::XServer x;
    if (!x.started()) QUORVANE_ENVIRONMENT_MISSING("no Xvfb");
    EnvGuard display("DISPLAY", x.display().c_str());
    EnvGuard wayland("WAYLAND_DISPLAY", nullptr);
    EnvGuard session("XDG_SESSION_TYPE", nullptr);
    q::testing::XWindows windows(x.display());
    const auto board = windows.show("Design board", 20, 20, 200, 100);

    LoopHarness h;
    h.post(q::CallsMsg{msg::ToggleSharePicker{}});
    ASSERT_TRUE(h.wait_for(listed));
    const auto sources = h.read([](const q::AppState& s) { return s.calls.share.share_sources; });
    EXPECT_EQ(sources.front().kind, Kind::Monitor);
    EXPECT_EQ(sources.back(), (q::api::ShareSource{Kind::Window, hex_id(board), "Design board"}));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return q::testing::shown_toast(s).has_value(); }));

    // Picked with no call running: the picker closes and nothing is shared.
    h.post(q::CallsMsg{msg::PickShareSource{"window:" + hex_id(board)}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.calls.share.share_picker_open; }));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.calls.share.screen_sharing; }));
    // Opened again it shows the rows at once; Escape closes it.
    h.post(q::CallsMsg{msg::ToggleSharePicker{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.calls.share.share_picker_open && listed(s); }));
    h.post(q::WindowMsg{msg::CloseTopmost{}});
    EXPECT_TRUE(h.wait_for([](const q::AppState& s) { return !s.calls.share.share_picker_open; }));
}

TEST(ScreenShareRoad, WithoutAnXDisplayThePickerSaysWhyItStaysEmpty) {
    EnvGuard display("DISPLAY", nullptr);
    LoopHarness h;
    h.post(q::CallsMsg{msg::ToggleSharePicker{}});
    // The text waited for, not read after: a toast lasts only a few seconds.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Screen sharing needs an X11 display."; }))
        << h.read([](const q::AppState& s) { return q::testing::shown_toast(s).value_or("(none)"); });
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.calls.share.share_picker_open && !listed(s); }));
}
