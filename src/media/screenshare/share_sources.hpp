#pragma once
// The screens and windows a call can share, read from the X server: monitors through RandR,
// windows through the window manager's client list. Under Wayland the window list of the X
// server holds only X clients, and without the Composite extension a window's own pixels cannot
// be read: windows are not offered then, and a notice says why.
#include <cstdint>
#include <string>
#include <vector>

#include "records/call_media.hpp"

namespace quorvane::media {

inline constexpr const char* window_sharing_needs_x11 = "Window sharing needs an X11 session.";
inline constexpr const char* sharing_needs_display = "Screen sharing needs an X11 display.";
inline constexpr const char* window_sharing_needs_composite = "Window sharing needs the X Composite extension.";

struct ShareSourceList {
    std::vector<api::ShareSource> sources;  // monitors first
    std::string notice;                     // why a kind is missing, or empty
};

//! A window's source id: its X id in hex ("0x3a00007").
std::string window_source_id(std::uint32_t window);

//! Lists the sources of the X display `display` (none: `DISPLAY`). Blocks on the X server.
ShareSourceList list_share_sources(const char* display = nullptr);

}  // namespace quorvane::media
