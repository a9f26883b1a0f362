#include "platform/process_list.hpp"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <xcb/xcb.h>

namespace quorvane::platform {
namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

std::optional<xcb_atom_t> atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         std::free);
    if (!reply || reply->atom == XCB_ATOM_NONE) return std::nullopt;
    return reply->atom;
}

// One 32-bit value of a window property (a window id or a process id).
std::optional<std::uint32_t> cardinal_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                               xcb_atom_t type) {
    const auto cookie = xcb_get_property(c, 0, window, property, type, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

std::optional<std::string> read_link(const std::string& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
    std::string target(buffer, static_cast<std::size_t>(n));
    // A program replaced on disk since it started still names what runs.
    constexpr std::string_view deleted = " (deleted)";
    if (target.ends_with(deleted)) target.resize(target.size() - deleted.size());
    return target;
}

std::string read_short_name(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0) return {};
    std::string name(buffer, static_cast<std::size_t>(n));
    if (const auto end = name.find_first_of('\n'); end != std::string::npos) name.resize(end);
    return name;
}

}  // namespace

std::optional<pid_t> foreground_process() {
    if (!std::getenv("DISPLAY")) return std::nullopt;
    Connection c(xcb_connect(nullptr, nullptr), xcb_disconnect);
    if (!c || xcb_connection_has_error(c.get())) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(c.get());
    const auto screen = xcb_setup_roots_iterator(setup);
    if (screen.rem == 0) return std::nullopt;
    const auto active = atom(c.get(), "_NET_ACTIVE_WINDOW");
    const auto wm_pid = atom(c.get(), "_NET_WM_PID");
    if (!active || !wm_pid) return std::nullopt;
    const auto window = cardinal_property(c.get(), screen.data->root, *active, XCB_ATOM_WINDOW);
    if (!window || *window == XCB_WINDOW_NONE) return std::nullopt;
    const auto pid = cardinal_property(c.get(), *window, *wm_pid, XCB_ATOM_CARDINAL);
    if (!pid || *pid == 0) return std::nullopt;
    return static_cast<pid_t>(*pid);
}

std::optional<std::string> process_executable(pid_t pid) {
    return read_link("/proc/" + std::to_string(pid) + "/exe");
}

std::string process_name(pid_t pid) { return read_short_name("/proc/" + std::to_string(pid) + "/comm"); }

std::vector<std::string> running_process_names() {
    std::vector<std::string> names;
    struct CloseDir {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, CloseDir> proc(::opendir("/proc"));
    if (!proc) return names;
    while (const dirent* entry = ::readdir(proc.get())) {
        const char* id = entry->d_name;
        if (*id < '0' || *id > '9' || std::strspn(id, "0123456789") != std::strlen(id)) continue;
        const std::string folder = std::string("/proc/") + id;
        if (auto exe = read_link(folder + "/exe")) {
            names.push_back(std::move(*exe));
            continue;
        }
        if (auto name = read_short_name(folder + "/comm"); !name.empty()) names.push_back(std::move(name));
    }
    return names;
}

}  // namespace quorvane::platform
