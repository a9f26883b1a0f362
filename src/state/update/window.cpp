// Timers, the main window, the toast and the two resizable side panels.
#include <algorithm>
#include <cmath>

#include "state/update/reduce.hpp"

namespace quorvane::update {

namespace {

constexpr auto toast_lifetime = std::chrono::seconds(3);
constexpr float collapsed_members_width = 28.0f;

Effect tick(AppState& state) {
    auto& t = state.toast;
    if (t.toast && MonoClock::now() - t.toast_at >= toast_lifetime) t.toast.reset();
    // The presence heartbeat: every tick while signed in, whether or not the last one answered.
    if (!can_call(state)) return Effect::none();
    const auto& c = state.connection;
    const std::string activity = state.settings.share_activity ? state.activity.name : std::string();
    return Effect::task(PrefsJob{job::Heartbeat{c.client, c.session->token, c.session->presence_status, activity}});
}

Effect ping(AppState& state) {
    if (!can_call(state)) return Effect::none();
    const auto& c = state.connection;
    state.window.ping_status = "Measuring...";
    return Effect::task(PrefsJob{job::Ping{c.client, c.session->token}});
}

// Without a tray to live in, closing the window quits.
Effect close_requested(AppState& state) {
    if (state.window.tray_ready) {
        state.window.window_request = WindowHide;
        state.window.window_visible = false;
    } else {
        state.window.window_request = WindowQuit;
    }
    return Effect::none();
}

Effect toggle_members_panel(PanelState& p) {
    p.members_panel_target = p.members_panel_open ? collapsed_members_width : p.members_panel_width;
    p.members_panel_open = !p.members_panel_open;
    return Effect::none();
}

Effect animate_members_panel(PanelState& p) {
    const float d = p.members_panel_target - p.members_panel_pos;
    p.members_panel_pos = std::fabs(d) < 0.8f ? p.members_panel_target : p.members_panel_pos + d * 0.28f;
    return Effect::none();
}

Effect move_panel_resize(PanelState& p, float x) {
    if (p.panel_drag == 2) return Effect::none();
    if (!p.panel_drag_active) {
        p.panel_drag_active = true;
        p.panel_drag_start_x = x;
        p.panel_drag_start_width = p.panel_drag == 1 ? p.members_panel_width : p.sidebar_width;
        return Effect::none();
    }
    if (p.panel_drag == 1) {
        // Moving left widens the members panel; no animation while dragging.
        const float w = std::clamp(p.panel_drag_start_width - (x - p.panel_drag_start_x), 180.0f, 360.0f);
        p.members_panel_width = p.members_panel_pos = p.members_panel_target = w;
    } else {
        p.sidebar_width = std::clamp(x - p.panel_drag_start_x + p.panel_drag_start_width, 180.0f, 420.0f);
    }
    return Effect::none();
}

Effect end_panel_resize(PanelState& p) {
    p.panel_drag = 2;
    p.panel_drag_active = false;
    crypto::save_panel_prefs(p.sidebar_width, p.members_panel_width);
    return Effect::none();
}

}  // namespace

Effect reduce_window(AppState& state, WindowMsg msg) {
    struct Handlers {
        AppState& s;
        Effect operator()(msg::Tick&) { return tick(s); }
        Effect operator()(msg::HeartbeatDone&) { return Effect::none(); }  // fire and forget
        Effect operator()(msg::WindowCloseRequested&) { return close_requested(s); }
        Effect operator()(msg::ToggleMembersPanel&) { return toggle_members_panel(s.panels); }
        Effect operator()(msg::MembersPanelAnimationTick&) { return animate_members_panel(s.panels); }
        Effect operator()(msg::BeginPanelResize& m) {
            s.panels.panel_drag = m.panel;
            s.panels.panel_drag_active = false;
            return Effect::none();
        }
        Effect operator()(msg::MovePanelResize& m) { return move_panel_resize(s.panels, m.x); }
        Effect operator()(msg::EndPanelResize&) { return end_panel_resize(s.panels); }
        Effect operator()(msg::SendPresenceHeartbeat&) { return ping(s); }
        Effect operator()(msg::PresenceHeartbeatDone& m) {
            s.window.ping_status = m.ms ? std::to_string(*m.ms) + "ms" : std::string("Ping failed");
            return Effect::none();
        }
        Effect operator()(msg::SettingsViewAction&) {
            s.toast.toast.reset();
            return Effect::none();
        }
    };
    return std::visit(Handlers{state}, msg);
}

}  // namespace quorvane::update
