#pragma once
// The name the desktop knows the program by: its desktop entry ("quorvane.desktop"), the
// window's WM_CLASS and Wayland app id, the icon's name in the theme and the notifications' hint.

namespace quorvane::app {

inline constexpr const char* desktop_id = "quorvane";

}  // namespace quorvane::app
