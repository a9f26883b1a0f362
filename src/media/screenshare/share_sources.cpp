#include "media/screenshare/share_sources.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "media/screenshare/x11_screen.hpp"
#include "util/text.hpp"

namespace quorvane::media {

namespace {

// Under Wayland the X server is only the compatibility server: its window list holds X clients
// alone and their pixels may not be its own.
bool wayland_session() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    if (type && std::string_view(type) == "wayland") return true;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland;
}

}  // namespace

std::string window_source_id(std::uint32_t window) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

ShareSourceList list_share_sources(const char* display) {
    ShareSourceList list;
    auto screen = X11Screen::open(display);
    if (!screen) {
        list.notice = sharing_needs_display;
        return list;
    }
    for (auto& monitor : (*screen)->monitors())
        list.sources.push_back({api::ShareSource::Kind::Monitor, monitor.name, std::move(monitor.name)});
    if (wayland_session()) {
        list.notice = window_sharing_needs_x11;
        return list;
    }
    // Without it a window could only be read off the screen, with whatever covers it.
    if (!(*screen)->has_composite()) {
        list.notice = window_sharing_needs_composite;
        return list;
    }
    auto windows = (*screen)->windows();
    if (!windows) return list;
    for (auto& w : *windows) {
        if (w.hidden || text::trim(w.title).empty()) continue;
        list.sources.push_back({api::ShareSource::Kind::Window, window_source_id(w.id), std::move(w.title), std::move(w.owner)});
    }
    return list;
}

}  // namespace quorvane::media
