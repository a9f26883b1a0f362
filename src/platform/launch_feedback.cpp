#include "platform/launch_feedback.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorvane::platform {

namespace {

xcb_atom_t launch_atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

std::string launch_remove_message(std::string_view startup_id) {
    // A value with a blank, a quote or a backslash is quoted, those two escaped.
    const bool quoted = startup_id.find_first_of(" \"\\") != std::string_view::npos;
    std::string message = "remove: ID=";
    if (quoted) message += '"';
    for (const char ch : startup_id) {
        if (quoted && (ch == '"' || ch == '\\')) message += '\\';
        message += ch;
    }
    if (quoted) message += '"';
    return message;
}

void end_launch_feedback() {
    const char* id = std::getenv("DESKTOP_STARTUP_ID");
    const char* display = std::getenv("DISPLAY");
    if (id == nullptr || *id == '\0' || display == nullptr || *display == '\0') return;
    std::string message = launch_remove_message(id);
    ::unsetenv("DESKTOP_STARTUP_ID");
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c) == 0) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        // The messages name a window of the sender's; this one is never shown.
        const xcb_window_t sender = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, sender, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t begin = launch_atom(c, "_NET_STARTUP_INFO_BEGIN");
        const xcb_atom_t more = launch_atom(c, "_NET_STARTUP_INFO");
        // The text and its terminating zero, 20 bytes to a message, the last one padded with zeros.
        message.push_back('\0');
        for (std::size_t at = 0; at < message.size(); at += 20) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 8;
            event.window = sender;
            event.type = at == 0 ? begin : more;
            const std::size_t n = std::min<std::size_t>(20, message.size() - at);
            std::memcpy(event.data.data8, message.data() + at, n);
            xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
        }
        xcb_destroy_window(c, sender);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // all of it reached the server
    }
    xcb_disconnect(c);
}

}  // namespace quorvane::platform
