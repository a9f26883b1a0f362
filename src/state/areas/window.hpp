#pragma once
// The window area: commands and requests for the UI thread, the toast, the home layout's panels,
// the section shown and the detected activity.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "records/update_failure.hpp"
#include "state/areas/mono_clock.hpp"
#include "state/areas/toast.hpp"

namespace quorvane {

//! Window commands for the UI thread.
enum WindowCommand : std::uint8_t { WindowHide = 0, WindowShow = 1, WindowQuit = 2, WindowNone = 255 };

//! A toast waiting for the one shown to go.
struct WaitingToast {
    Toast toast;
    bool important = false;
};
//! The toast shown and the ones waiting their turn: each shows for its time, the important ones
//! (failures, files kept aside) before the others, each group in the order it came. Kept as
//! raised, not as words: the same notice raised again is the same value (status::toast_text makes
//! its words for the window).
struct ToastState {
    std::optional<Toast> toast;
    MonoClock::time_point toast_at{};  // meaningful only while `toast` is present
    std::vector<WaitingToast> waiting;
    //! Counted up whenever the toast shown changes, so the loop sees one toast following another.
    std::uint64_t shown = 0;
};

//! Puts a text on the system clipboard; a clipboard that cannot be opened is left as it was.
struct CopyTextRequest { std::string text; };
//! Swaps the executable for the downloaded update, then starts it again when `restart`. Asked
//! for just before a quit: handed over ahead of the quit command of the same step.
struct ApplyUpdateRequest {
    std::string path;
    bool restart = false;
};
//! Work that only the UI thread can do, asked for by a step and handed over after it.
using UiRequest = std::variant<CopyTextRequest, ApplyUpdateRequest>;

//! A downloaded update waiting to be installed: its file, and the word delivered with it.
struct PendingUpdate {
    std::string path;
    std::uint64_t word = 0;
};

//! Where the about page's update line is: the cause a reducer sets, never the text (the words are
//! state/window_lines.cpp's).
struct UpdateLine {
    enum class Cause : std::uint8_t {
        Checking,
        UpToDate,
        Downloaded,    // `version` saved, installed at the next start
        Ready,         // a saved update waits for the restart
        CheckFailed,   // `failure` why
        Verifying,     // the saved update is checked before the restart
        NotInstalled,  // `not_installed` why
    };
    Cause cause = Cause::Checking;
    std::string version{};
    api::UpdateFailure failure{};
    api::InstallFailure not_installed{};
    bool operator==(const UpdateLine&) const = default;
};

struct WindowState {
    std::uint8_t window_request = WindowNone;  // taken and reset by the loop after each step
    std::vector<UiRequest> ui_requests;        // taken by the loop after each step
    bool window_visible = true;
    bool tray_ready = false;
    std::optional<std::string> ping_status;  // the about page's server ping line
    std::optional<UpdateLine> update_line;  // the about page's update line
    std::optional<PendingUpdate> pending_update;
    bool update_checking = false;    // a check runs: another waits for its answer
    bool update_installing = false;  // the downloaded file is being checked before the restart
};

//! The side panel and the members panel of the home layout.
struct PanelState {
    float sidebar_width = 260.0f;
    float members_panel_width = 220.0f;
    float members_panel_pos = 220.0f;
    float members_panel_target = 220.0f;
    bool members_panel_open = true;
    std::uint8_t panel_drag = 2;  // 0 side panel, 1 members panel, 2 none
    bool panel_drag_active = false;
    float panel_drag_start_x = 0;
    float panel_drag_start_width = 0;
};

//! The detected application activity: its name and icon text.
struct ActivityState {
    std::string name;
    std::string icon;
};

//! What the home view shows: Direct 0, Friends 1, Invites 2, Server 3, Admin 4.
enum SidebarSection : std::uint8_t { SectionDirect = 0, SectionFriends = 1, SectionInvites = 2, SectionServer = 3, SectionAdmin = 4 };

struct NavigationState {
    std::uint8_t section = SectionDirect;
};

}  // namespace quorvane
