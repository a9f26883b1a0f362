#include "platform/gpu_probe.hpp"

#include <xcb/xcb.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quorvane::platform {

namespace {

bool env_says_software() {
    const char* always = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (always != nullptr && *always != '\0' && std::string_view(always) != "0") return true;
    const char* gallium = std::getenv("GALLIUM_DRIVER");
    if (gallium == nullptr) return false;
    constexpr std::array<std::string_view, 3> rasterizers = {"llvmpipe", "softpipe", "swrast"};
    for (auto r : rasterizers) {
        if (r == gallium) return true;
    }
    return false;
}

bool gpu_device_opens() {
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().starts_with("renderD") && access(entry.path().c_str(), R_OK | W_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Direct rendering on X goes through DRI3 or DRI2 (Mesa) or the vendor's own GLX (NVIDIA); a
// server with none of them (Xvfb, most VNC servers) leaves OpenGL to the software rasterizer.
bool x_server_renders_directly(std::string_view display) {
    const std::string name(display);
    xcb_connection_t* conn = xcb_connect(name.c_str(), nullptr);
    if (xcb_connection_has_error(conn) != 0) {
        xcb_disconnect(conn);
        return true;  // cannot tell: leave the choice to the graphics stack
    }
    constexpr std::array<std::string_view, 3> direct = {"DRI3", "DRI2", "NV-GLX"};
    std::array<xcb_query_extension_cookie_t, direct.size()> cookies{};
    for (std::size_t i = 0; i < direct.size(); ++i) {
        cookies[i] = xcb_query_extension(conn, static_cast<std::uint16_t>(direct[i].size()), direct[i].data());
    }
    bool found = false;
    for (auto cookie : cookies) {
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(conn, cookie, nullptr);
        found = found || (reply != nullptr && reply->present != 0);
        std::free(reply);
    }
    xcb_disconnect(conn);
    return found;
}

}  // namespace

bool only_software_opengl(std::string_view display) {
    if (env_says_software()) return true;
    if (!gpu_device_opens()) return true;
    return !display.empty() && !x_server_renders_directly(display);
}

}  // namespace quorvane::platform
