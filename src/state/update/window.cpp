// Timers, the main window and the tray, the self-update's status, the toast and the two
// resizable side panels.
#include <algorithm>
#include <cmath>

#include "state/jobs/crypto.hpp"
#include "state/jobs/prefs.hpp"
#include "state/jobs/update.hpp"
#include "state/msg/window.hpp"
#include "state/update/area.hpp"
#include "state/update/call_area.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/window_area.hpp"

namespace quorvane::update {

namespace {

// Compared with the monotonic time on each tick, so a toast goes at the first tick at or after
// three seconds.
constexpr auto toast_lifetime = std::chrono::seconds(3);
// The width a closed members panel shrinks to: a strip stays visible instead of nothing.
constexpr float collapsed_members_width = 28.0f;

// Detection runs only while sharing is on, and finding nothing empties the activity. With sharing
// off, a name left from before is cleared once, so it cannot linger in the state or on the card.
void refresh_activity(AppState& state) {
    auto& a = state.activity;
    const bool sharing = state.settings.share_activity;
    if (sharing) {
        const auto found = state.desktop ? state.desktop->detect_activity() : std::nullopt;
        a = found ? ActivityState{found->name, found->icon} : ActivityState{};
    } else if (!a.name.empty()) {
        a = {};
    }
    // The user's own open card shows what the others see.
    auto& card = state.profile.profile_card;
    const auto& session = state.connection.session;
    // Only a card of the signed-in user is touched; another user's open card keeps the activity it
    // came with.
    if (card && session && card->user_id == session->user_id) {
        card->activity = sharing ? a.name : std::string();
        card->activity_icon = sharing ? a.icon : std::string();
    }
}

// The toast, the stale end line and the activity are handled even when signed out; the heartbeat
// and message expiry need a session. The activity is refreshed first, so the heartbeat sends what
// this tick detected and not what the last one did.
Effect tick(AppState& state) {
    auto& t = state.toast;
    if (t.toast && state.now.mono - t.toast_at >= toast_lifetime) state.next_toast();
    clear_stale_end_line(state);
    refresh_activity(state);
    // The presence heartbeat: every tick while signed in, whether or not the last one answered.
    if (!can_call(state)) return Effect::none();
    const auto& c = state.connection;
    const std::string activity = state.settings.share_activity ? state.activity.name : std::string();
    std::vector<Effect> effects;
    // The status when there is one, the activity always (empty when not shared).
    auto heartbeat = job::session_call(PrefsTask::Heartbeat, c.client, c.session->token);
    if (!c.session->presence_status.empty()) job::with(heartbeat, "status", c.session->presence_status);
    job::with(heartbeat, "activity", activity);
    effects.push_back(Effect::task(PrefsJob{std::move(heartbeat)}));
    for (auto& e : expire_messages(state)) effects.push_back(std::move(e));
    return Effect::batch(std::move(effects));
}

// Every way out first installs a downloaded update; the swap waits for the quit.
void quit(AppState& state, bool restart) {
    // The request is queued only when an update is pending, and restart tells whether the program
    // should come back afterwards. Closing the window or quitting from the tray passes false,
    // restart_and_install's way passes true.
    if (const auto& update = state.window.pending_update)
        state.window.ui_requests.emplace_back(ApplyUpdateRequest{update->path, restart});
    state.window.window_request = WindowQuit;
}

// An update already downloaded is not fetched again: the page is only told how to install it.
// update_downloaded lowers update_checking whatever the result, which lets the next check start.
Effect check_for_updates(AppState& state) {
    auto& w = state.window;
    if (w.pending_update) {
        w.update_status = "Update ready. Press Restart & install.";
        return Effect::none();
    }
    // One check at a time: its answer is the one the page waits for.
    if (w.update_checking) return Effect::none();
    w.update_checking = true;
    w.update_status = "Checking...";
    return Effect::task(UpdateJob{job::DownloadUpdate{}});
}

Effect update_downloaded(AppState& state, UpdateCheckResult result) {
    auto& w = state.window;
    w.update_checking = false;
    // std::visit needs an overload for each alternative, so a new kind of result fails to compile
    // until it is handled here.
    struct WindowHandlers {
        AppState& state;
        WindowState& w;
        void operator()(update_result::UpToDate&) { w.update_status = "You're up to date."; }
        void operator()(update_result::Failed& f) { w.update_status = "Update check failed: " + f.error; }
        void operator()(update_result::Downloaded& d) {
            w.update_status = "Update to v" + d.version + " downloaded \u2014 installs next time Quorvane restarts.";
            // From here on quit installs this file, and check_for_updates stops downloading.
            w.pending_update = PendingUpdate{std::move(d.path), d.word};
            state.set_toast(named_toast(ToastCause::UpdateReady, d.version));
        }
    };
    std::visit(WindowHandlers{state, w}, result);
    return Effect::none();
}

// The downloaded file is checked before the program goes: one that fails stays out, and the
// program keeps running and says why.
Effect restart_and_install(AppState& state) {
    auto& w = state.window;
    if (!w.pending_update || w.update_installing) return Effect::none();
    w.update_installing = true;
    w.update_status = "Checking the update before the restart...";
    // The job gets the path while pending_update stays set, because quit still needs it once the
    // check has passed.
    return Effect::task(UpdateJob{job::CheckSavedUpdate{w.pending_update->path}});
}

Effect update_install_checked(AppState& state, msg::UpdateInstallChecked m) {
    auto& w = state.window;
    w.update_installing = false;
    // With no update pending any more, the answer has nothing to install and must not quit the
    // program.
    if (!w.pending_update) return Effect::none();
    if (!m.error) {
        quit(state, true);
        return Effect::none();
    }
    // Dropping it also keeps quit from installing the refused file, and lets check_for_updates
    // download again.
    w.pending_update.reset();  // its files are gone
    w.update_status = "Update not installed: " + *m.error;
    return Effect::none();
}

// The status stays at "Measuring..." until PresenceHeartbeatDone replaces it with the milliseconds
// or "Ping failed".
Effect ping(AppState& state) {
    if (!can_call(state)) return Effect::none();
    const auto& c = state.connection;
    state.window.ping_status = "Measuring...";
    return Effect::task(PrefsJob{job::Ping{c.client, c.session->token}});
}

// Without a tray to live in, closing the window quits.
Effect close_requested(AppState& state) {
    // tray_ready follows the tray's own Ready and Failed events. Hiding without a tray would leave
    // the user no icon to bring the window back with.
    if (state.window.tray_ready) {
        state.window.window_request = WindowHide;
        state.window.window_visible = false;
    } else {
        quit(state, false);
    }
    return Effect::none();
}

Effect toggle_members_panel(PanelState& p) {
    // The target is chosen from the old state, so this line must come before the flag flips. An
    // open panel 240 wide gets target 28; members_panel_width keeps 240 for the next opening. Only
    // the target moves here, the position follows in animate_members_panel.
    p.members_panel_target = p.members_panel_open ? collapsed_members_width : p.members_panel_width;
    p.members_panel_open = !p.members_panel_open;
    return Effect::none();
}

Effect animate_members_panel(PanelState& p) {
    const float d = p.members_panel_target - p.members_panel_pos;
    // Each step covers 28% of the distance left: from 28 towards 240 the first goes to 87.36, the
    // next to about 130.1. Steps shrink without ever arriving, so a distance under 0.8 jumps to
    // the target.
    p.members_panel_pos = std::fabs(d) < 0.8f ? p.members_panel_target : p.members_panel_pos + d * 0.28f;
    return Effect::none();
}

Effect move_panel_resize(PanelState& p, float x) {
    // panel_drag is 1 for the members panel and 2 for no drag; other values mean the sidebar.
    if (p.panel_drag == 2) return Effect::none();
    // The first move only records where the pointer and the width started. Later moves are
    // measured from that point and not from the previous move, so rounding and clamping do not add
    // up.
    if (!p.panel_drag_active) {
        p.panel_drag_active = true;
        p.panel_drag_start_x = x;
        p.panel_drag_start_width = p.panel_drag == 1 ? p.members_panel_width : p.sidebar_width;
        return Effect::none();
    }
    if (p.panel_drag == 1) {
        // Moving left widens the members panel; no animation while dragging.
        const float w = std::clamp(p.panel_drag_start_width - (x - p.panel_drag_start_x), crypto::members_min_width,
                                   crypto::members_max_width);
        // All three are set together, so the animation finds no distance left to cover. A drag
        // from x 900 to 860 with a starting width of 240 gives 280, before the limits apply.
        p.members_panel_width = p.members_panel_pos = p.members_panel_target = w;
    } else {
        // The sidebar grows the other way: from x 200 to 230, a width of 260 becomes 290 before
        // the limits.
        p.sidebar_width = std::clamp(x - p.panel_drag_start_x + p.panel_drag_start_width, crypto::sidebar_min_width,
                                     crypto::sidebar_max_width);
    }
    return Effect::none();
}

// Widths are saved once, when the drag ends, and not on each move. Both go into the one job,
// whichever panel was dragged.
Effect end_panel_resize(AppState& state) {
    auto& p = state.panels;
    p.panel_drag = 2;
    p.panel_drag_active = false;
    return Effect::task(CryptoJob{job::SavePanelSizes{state.local, {p.sidebar_width, p.members_panel_width}}});
}

}  // namespace

Effect tray_event_received(AppState& state, TrayEvent event) {
    auto& w = state.window;
    struct WindowHandlers {
        AppState& state;
        WindowState& w;
        void operator()(tray_event::Show&) {
            w.window_request = WindowShow;
            w.window_visible = true;
        }
        void operator()(tray_event::Quit&) { quit(state, false); }
        void operator()(tray_event::Ready&) { w.tray_ready = true; }
        void operator()(tray_event::Failed& f) {
            // The next close request then quits instead of hiding the window.
            w.tray_ready = false;
            state.set_toast(said_toast(ToastCause::TrayUnavailable, f.error));
        }
    };
    std::visit(WindowHandlers{state, w}, event);
    return Effect::none();
}

Effect reduce_window(AppState& state, WindowMsg msg) {
    struct WindowHandlers {
        AppState& s;
        Effect operator()(msg::Tick&) { return tick(s); }
        Effect operator()(msg::HeartbeatDone&) { return Effect::none(); }  // fire and forget
        Effect operator()(msg::WindowCloseRequested&) { return close_requested(s); }
        Effect operator()(msg::ToggleMembersPanel&) { return toggle_members_panel(s.panels); }
        Effect operator()(msg::MembersPanelAnimationTick&) { return animate_members_panel(s.panels); }
        Effect operator()(msg::BeginPanelResize& m) {
            s.panels.panel_drag = m.panel;
            // Lowered so that the first move takes a fresh starting point instead of the last
            // drag's.
            s.panels.panel_drag_active = false;
            return Effect::none();
        }
        Effect operator()(msg::MovePanelResize& m) { return move_panel_resize(s.panels, m.x); }
        Effect operator()(msg::EndPanelResize&) { return end_panel_resize(s); }
        // Despite its name this message measures the ping; the regular heartbeat is sent by tick.
        Effect operator()(msg::SendPresenceHeartbeat&) { return ping(s); }
        Effect operator()(msg::PresenceHeartbeatDone& m) {
            s.window.ping_status = m.ms ? std::to_string(*m.ms) + "ms" : std::string("Ping failed");
            return Effect::none();
        }
        Effect operator()(msg::ToastTimeUp& m) {
            // A timer may fire after its toast has already given way to another. The number it
            // carries then no longer matches, and the newer toast keeps its full time.
            if (m.shown == s.toast.shown && s.toast.toast) s.next_toast();
            return Effect::none();
        }
        Effect operator()(msg::SettingsViewAction&) {
            s.next_toast();
            return Effect::none();
        }
        Effect operator()(msg::CheckForUpdates&) { return check_for_updates(s); }
        Effect operator()(msg::UpdateDownloaded& m) { return update_downloaded(s, std::move(m.result)); }
        Effect operator()(msg::RestartAndInstallUpdate&) { return restart_and_install(s); }
        Effect operator()(msg::UpdateInstallChecked& m) { return update_install_checked(s, std::move(m)); }
        Effect operator()(msg::CloseTopmost&) { return dismiss_top_layer(s); }
    };
    return std::visit(WindowHandlers{state}, msg);
}

}  // namespace quorvane::update
