#include "app/display_check.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#include <string>

namespace quorvane::app {

namespace {

bool x_answers(std::string_view display) {
    if (display.empty()) return false;
    const std::string name(display);
    xcb_connection_t* c = xcb_connect(name.c_str(), nullptr);
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

// libwayland's rule: a name is a socket in the runtime folder, an absolute path is itself, and
// no name is "wayland-0".
bool wayland_answers(std::string_view display, std::string_view runtime_dir) {
    if (display.empty()) display = "wayland-0";
    std::string path(display);
    if (!display.starts_with('/')) {
        if (runtime_dir.empty()) return false;
        path = std::string(runtime_dir) + "/" + path;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool display_reachable(const DisplayEnvironment& env) {
    // Qt's list of platforms to try ("wayland;xcb"), each maybe with ":options"; none named, it
    // takes Wayland where the session names a compositor, else X.
    bool x = env.qt_platform.empty(), wayland = env.qt_platform.empty() && !env.wayland_display.empty();
    std::string_view rest = env.qt_platform;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        std::string_view name = rest.substr(0, end);
        name = name.substr(0, name.find(':'));
        if (name == "xcb") {
            x = true;
        } else if (name.starts_with("wayland")) {
            wayland = true;
        } else if (!name.empty()) {
            return true;  // a platform without a display server
        }
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return (x && x_answers(env.x_display)) || (wayland && wayland_answers(env.wayland_display, env.runtime_dir));
}

}  // namespace quorvane::app
