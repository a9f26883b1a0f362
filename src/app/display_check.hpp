#pragma once
// Whether the window has a display to open, asked before Qt is: Qt's platform plugin aborts the
// process when it finds none, where the user should be told what is missing.
#include <string_view>

namespace quorvane::app {

inline constexpr std::string_view no_display_text =
    "Quorvane needs a graphical session: no display could be opened (DISPLAY / WAYLAND_DISPLAY)";

//! The variables Qt's platform plugins read, each as set or empty.
struct DisplayEnvironment {
    std::string_view qt_platform;      // QT_QPA_PLATFORM
    std::string_view x_display;        // DISPLAY
    std::string_view wayland_display;  // WAYLAND_DISPLAY
    std::string_view runtime_dir;      // XDG_RUNTIME_DIR
};

//! True when the platform Qt will use is one without a display server (offscreen, minimal and
//! the like), or when an X server or Wayland compositor it may use answers a connection.
bool display_reachable(const DisplayEnvironment& env);

}  // namespace quorvane::app
