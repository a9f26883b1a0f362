#pragma once
// Timers, the main window and its two resizable side panels.
#include <cstdint>
#include <optional>
#include <variant>

namespace quorvane {

namespace msg {
//! The "tick" timer: every 5 s while signed in, and while a toast waits to expire.
struct Tick {};
//! The heartbeat started by a tick answered; ignored.
struct HeartbeatDone {};
//! The main window's close button; the window stays until a window command hides it.
struct WindowCloseRequested {};
struct ToggleMembersPanel {};
//! The "animate-members-panel" timer, every 16 ms while the panel moves.
struct MembersPanelAnimationTick {};
//! A panel's drag handle was pressed: 0 the side panel, 1 the members panel.
struct BeginPanelResize { std::uint8_t panel = 2; };
struct MovePanelResize { float x = 0; };
struct EndPanelResize {};
//! Dismisses the toast at once.
struct SettingsViewAction {};
//! The about page's "Ping server".
struct SendPresenceHeartbeat {};
//! The ping's round trip in whole milliseconds; none when the call failed.
struct PresenceHeartbeatDone { std::optional<std::uint64_t> ms; };
}  // namespace msg

using WindowMsg = std::variant<msg::Tick, msg::HeartbeatDone, msg::WindowCloseRequested, msg::ToggleMembersPanel,
                               msg::MembersPanelAnimationTick, msg::BeginPanelResize, msg::MovePanelResize,
                               msg::EndPanelResize, msg::SettingsViewAction, msg::SendPresenceHeartbeat,
                               msg::PresenceHeartbeatDone>;

}  // namespace quorvane
