#pragma once
// The X server as a screen share sees it: the monitors (RandR), the managed windows (the window
// manager's `_NET_CLIENT_LIST` with `_NET_WM_NAME` and the hidden state), a window's place on the
// screen, the pointer, the pixels of a part of the screen, and a window's own pixels (Composite).
// One connection each; used from one thread at a time.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace quorvane::media {

//! A part of the screen, in root coordinates.
struct ScreenRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const ScreenRect&) const = default;
};

//! 8-bit RGBA, `width` × 4 bytes a row, the top row first.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

class X11Screen {
public:
    struct Monitor {
        std::string name;  // the RandR output name, "HDMI-1"; "screen" without RandR monitors
        ScreenRect rect;
    };
    struct Window {
        std::uint32_t id = 0;
        std::string title;  // `_NET_WM_NAME`, else `WM_NAME`; empty when it has none
        bool hidden = false;  // minimised (`_NET_WM_STATE_HIDDEN`)
        //! The program it belongs to: the class of `WM_CLASS` (else its instance), else the
        //! name of the process `_NET_WM_PID` names when it runs on this machine; empty when
        //! it says neither.
        std::string owner{};
    };

    //! Connects to `display` (none: `DISPLAY`).
    static std::expected<std::unique_ptr<X11Screen>, std::string> open(const char* display);
    ~X11Screen();
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;

    //! The active monitors in RandR's order; the whole screen as one when RandR lists none.
    std::vector<Monitor> monitors();
    //! The windows the window manager lists, in its order; none without a window manager's list.
    std::optional<std::vector<Window>> windows();
    enum class Presence : std::uint8_t { Shown, Hidden, Gone };
    //! Whether the window exists, and whether it is shown (mapped and viewable).
    Presence window_presence(std::uint32_t id);
    //! A window's size, shown or not; none when it is gone.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> window_size(std::uint32_t id);
    //! The pointer's position in root coordinates.
    std::optional<std::pair<std::int32_t, std::int32_t>> pointer();
    //! The pixels of `rect` cut to the screen; `rect` becomes the part taken. None when nothing
    //! of it is on the screen or the server refuses.
    std::optional<RgbaImage> grab(ScreenRect& rect);
    //! Whether the server can give a window's own pixels (the Composite extension, 0.2 or later).
    bool has_composite();
    //! The window's own pixels, whatever covers it and wherever it lies, read from the storage
    //! the Composite extension keeps for it; `place` becomes where it is on the screen. None when
    //! it is gone, not shown, or the server has no Composite extension: never the screen's pixels.
    std::optional<RgbaImage> grab_window(std::uint32_t id, ScreenRect& place);

private:
    X11Screen(xcb_connection_t* c, int screen_number);
    std::uint32_t atom(const char* name);

    xcb_connection_t* c_;
    int screen_number_;
    std::optional<bool> composite_;
    // Windows this connection keeps off-screen storage for; the server lets go when it closes.
    std::set<std::uint32_t> redirected_;
};

}  // namespace quorvane::media
