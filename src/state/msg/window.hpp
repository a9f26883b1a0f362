#pragma once
// Timers, the main window and its two resizable side panels.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "records/update_failure.hpp"
#include "state/area_variant.hpp"

namespace quorvane {

//! How an update check ended.
namespace update_result {
//! Nothing newer exists.
struct UpToDate {};
//! A newer release was saved beside the executable: its path, one word kept with it (the
//! reducer never reads it), and its version.
struct Downloaded { std::string path; std::uint64_t word = 0; std::string version; };
struct Failed { api::UpdateFailure failure; };
}  // namespace update_result
using UpdateCheckResult = std::variant<update_result::UpToDate, update_result::Downloaded, update_result::Failed>;

//! What the tray icon reports.
namespace tray_event {
struct Show {};
struct Quit {};
//! The icon is up: closing the window may hide it into the tray.
struct Ready {};
//! No tray host: closing the window quits.
struct Failed {
    enum class Kind : std::uint8_t {
        NoSystemTray,  // the desktop has none
        Crashed,       // the tray's thread ended: `detail` why
    };
    Kind kind = Kind::NoSystemTray;
    std::string detail{};
    bool operator==(const Failed&) const = default;
};
}  // namespace tray_event
using TrayEvent = std::variant<tray_event::Show, tray_event::Quit, tray_event::Ready, tray_event::Failed>;

namespace msg {
//! The "tick" timer: every 5 s while signed in, and while a toast waits to expire.
struct Tick {};
//! The toast numbered `shown` (ToastState::shown) has had its time while others wait their turn.
struct ToastTimeUp {
    std::uint64_t shown = 0;
};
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
//! The about page's "Check for updates", and the "update-check" timer.
struct CheckForUpdates {};
//! The update check and download ended.
struct UpdateDownloaded { UpdateCheckResult result; };
//! The about page's "Restart & install update".
struct RestartAndInstallUpdate {};
//! The downloaded update was checked before the restart: none, or why it cannot be installed.
struct UpdateInstallChecked { std::optional<api::InstallFailure> error; };
//! The main window's dismiss key (Escape): closes the topmost open layer.
struct CloseTopmost {};
}  // namespace msg

using WindowMsgVariant = std::variant<msg::Tick, msg::HeartbeatDone, msg::WindowCloseRequested, msg::ToggleMembersPanel,
                                      msg::MembersPanelAnimationTick, msg::BeginPanelResize, msg::MovePanelResize,
                                      msg::EndPanelResize, msg::SettingsViewAction, msg::SendPresenceHeartbeat,
                                      msg::PresenceHeartbeatDone, msg::CheckForUpdates, msg::UpdateDownloaded,
                                      msg::RestartAndInstallUpdate, msg::UpdateInstallChecked, msg::CloseTopmost,
                                      msg::ToastTimeUp>;
using WindowMsg = AreaVariant<WindowMsgVariant>;

}  // namespace quorvane
