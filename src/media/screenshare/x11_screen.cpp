/*
 * Talks to the X server over one xcb connection and turns its replies into lists of monitors and
 * windows and into RGBA pictures. The free helpers own the replies, read properties and decode
 * pixels; the methods send a request, block for its reply and turn a failed one into a fallback or
 * an empty result. Both ways of taking a picture end in to_rgba: grab cuts a rectangle out of the
 * root window, while grab_window reads the storage Composite keeps for one window. open has
 * checked that the screen exists, so later calls use it without a test.
 */
#include "media/screenshare/x11_screen.hpp"

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/host_name.hpp"
#include "platform/process_list.hpp"

namespace quorvane::media {

namespace {

// xcb hands out replies allocated with malloc, so they must go back through free, not delete.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The callers pass no place for an error, so a refused request simply arrives here as null. A null
// pointer stays null and is never freed, which lets each caller test the result once.
template <class T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

// xcb has no lookup by number, so the roots are walked. The result is null when the server has
// fewer screens than `number`; it points into the connection's setup data and must not be freed or
// used after the disconnect.
xcb_screen_t* screen_of(xcb_connection_t* c, int number) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem > 0; ++i) xcb_screen_next(&it);
    return it.rem > 0 ? it.data : nullptr;
}

// A text property, or none when the window has none of that name.
std::optional<std::string> text_property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    // The length counts 32-bit units: 4096 of them are 16 KiB, and a longer text is cut there.
    auto reply = own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr));
    // A null reply means the request failed, for example because the window is gone; type none
    // means the property is not set. Only format 8 holds bytes that can be read as text.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) return std::nullopt;
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Reads any property of 32-bit items, atoms and window ids as well as numbers. A missing property,
// a failed request and an empty list all give an empty vector.
std::vector<std::uint32_t> cardinal_list(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    auto reply = own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1 << 16), nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, hence the division: 12 bytes are 3 values.
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// `WM_CLASS` holds the instance and the class, each ended by a zero byte.
std::string class_of(const std::string& wm_class) {
    // "xterm\0XTerm\0" splits into the instance "xterm" and the class "XTerm", and the class wins.
    // Text without a zero byte is all instance, and empty text gives an empty name.
    const std::string_view text(wm_class);
    const auto first_end = text.find('\0');
    const std::string_view instance = text.substr(0, first_end);
    std::string_view klass = first_end == std::string_view::npos ? std::string_view() : text.substr(first_end + 1);
    klass = klass.substr(0, klass.find('\0'));
    return std::string(klass.empty() ? instance : klass);
}

// The position of the lowest set bit of a colour mask and its width, for any TrueColor layout.
struct Channel {
    int shift = 0;
    int bits = 0;
};
// The mask 0xff00 gives shift 8 and 8 bits; 0x3ff00000 gives shift 20 and 10 bits.
Channel channel_of(std::uint32_t mask) {
    Channel ch;
    // Without this return the loop below would never find a set bit and would not end.
    if (mask == 0) return ch;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++ch.shift;
    }
    while (mask & 1u) {
        mask >>= 1;
        ++ch.bits;
    }
    return ch;
}
// Wide channels lose their low bits: 1023 of 10 bits becomes 1023 >> 2 = 255. Narrow ones are
// stretched so that their highest value reaches 255: 16 of 5 bits becomes 16 * 255 / 31 = 131.
// Zero bits return early, as the divisor would be 0.
std::uint8_t scale_to_8(std::uint32_t value, int bits) {
    if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
    if (bits == 0) return 0;
    return static_cast<std::uint8_t>(value * 255u / ((1u << bits) - 1));
}

// A visual is listed under one of the screen's depths, so every depth is searched. Like the
// screen, the result belongs to the connection's setup data.
xcb_visualtype_t* visual_of(xcb_screen_t* screen, xcb_visualid_t id) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id) return v.data;
    return nullptr;
}

// Depth counts the meaningful bits, which can be fewer than the bits stored: pixels of depth 24
// commonly take 32. The server's format table holds the answer; 0 means the depth is not in it.
int bits_per_pixel(xcb_connection_t* c, std::uint8_t depth) {
    for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) return f.data->bits_per_pixel;
    return 0;
}

// The pixels of an image reply of `width` × `height` in `visual`'s layout, as RGBA.
std::optional<RgbaImage> to_rgba(xcb_connection_t* c, xcb_get_image_reply_t& reply, const xcb_visualtype_t& visual,
                                 std::uint32_t width, std::uint32_t height) {
    // Only in TrueColor do the masks alone give the colour; a palette visual would need its
    // colormap as well.
    if (visual._class != XCB_VISUAL_CLASS_TRUE_COLOR) return std::nullopt;
    const int bpp = bits_per_pixel(c, reply.depth);
    if (bpp != 32) return std::nullopt;  // every TrueColor server of today stores 32 bits a pixel
    const std::uint8_t* data = xcb_get_image_data(&reply);
    const std::size_t length = static_cast<std::size_t>(xcb_get_image_data_length(&reply));
    const std::size_t stride = std::size_t(width) * 4;  // 32-bit pixels pad every row already
    // Both loops below read stride * height bytes without further checks, so a short reply has to
    // be turned away here. For 1920 × 1080 that is 7680 * 1080 = 8294400 bytes.
    if (length < stride * height) return std::nullopt;
    const Channel r = channel_of(visual.red_mask), g = channel_of(visual.green_mask), b = channel_of(visual.blue_mask);
    const bool server_big_endian = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    RgbaImage image{width, height, std::vector<std::uint8_t>(stride * height)};
    const std::size_t n = std::size_t(width) * height;
    // The layout of nearly every server: bytes B, G, R, X in memory. Copied without the masks.
    if (!server_big_endian && visual.red_mask == 0xff0000 && visual.green_mask == 0xff00 && visual.blue_mask == 0xff) {
        std::uint8_t* out = image.rgba.data();
        for (std::size_t i = 0; i < n; ++i, data += 4, out += 4) {
            out[0] = data[2];
            out[1] = data[1];
            out[2] = data[0];
            out[3] = 255;
        }
        return image;
    }
    // Any other layout: the four bytes are first joined into one number in the server's byte
    // order, as the masks apply to that number and not to bytes in memory. With the red mask
    // 0x3ff00000, the pixel 0x3ff00000 gives (v >> 20) & 1023 = 1023, which scales to 255.
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = data + i * 4;
        const std::uint32_t v = server_big_endian ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
                                                  : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
        std::uint8_t* out = image.rgba.data() + i * 4;
        out[0] = scale_to_8((v >> r.shift) & ((1u << r.bits) - 1), r.bits);
        out[1] = scale_to_8((v >> g.shift) & ((1u << g.bits) - 1), g.bits);
        out[2] = scale_to_8((v >> b.shift) & ((1u << b.bits) - 1), b.bits);
        // The byte outside the masks carries no alpha that could be relied on, so each pixel is
        // made opaque.
        out[3] = 255;
    }
    return image;
}

}  // namespace

// On success the returned object owns the connection; on both failures it is closed here.
std::expected<std::unique_ptr<X11Screen>, std::string> X11Screen::open(const char* display) {
    int number = 0;
    xcb_connection_t* c = xcb_connect(display, &number);
    // xcb_connect reports failure through a connection in an error state, not through null, and
    // even that one has to be released with xcb_disconnect.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return std::unexpected(std::string("could not connect to the X display"));
    }
    if (!screen_of(c, number)) {
        xcb_disconnect(c);
        return std::unexpected(std::string("the X display has no screen"));
    }
    return std::unique_ptr<X11Screen>(new X11Screen(c, number));
}

X11Screen::X11Screen(xcb_connection_t* c, int screen_number) : c_(c), screen_number_(screen_number) {}

X11Screen::~X11Screen() { xcb_disconnect(c_); }

// The 0 asks the server to create the atom when it does not know the name yet, so none comes back
// only when the request itself fails.
std::uint32_t X11Screen::atom(const char* name) {
    auto reply = own(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

std::vector<X11Screen::Monitor> X11Screen::monitors() {
    xcb_screen_t* screen = screen_of(c_, screen_number_);
    std::vector<Monitor> out;
    auto version = own(xcb_randr_query_version_reply(c_, xcb_randr_query_version(c_, 1, 5), nullptr));
    // GetMonitors came with RandR 1.5. A server that answers 1.4 skips the block and is offered as
    // one whole screen.
    if (version && (version->major_version > 1 || version->minor_version >= 5)) {
        // The 1 asks for active monitors only.
        auto reply = own(xcb_randr_get_monitors_reply(c_, xcb_randr_get_monitors(c_, screen->root, 1), nullptr));
        if (reply) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
                const auto* m = it.data;
                auto name = own(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, m->name), nullptr));
                if (!name) continue;  // a monitor whose name cannot be read is passed over
                std::string text(xcb_get_atom_name_name(name.get()), static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
                out.push_back({std::move(text), {m->x, m->y, m->width, m->height}});
            }
        }
    }
    // Also reached when the request fails or no monitor's name could be read, so the list is never
    // empty.
    if (out.empty()) out.push_back({"screen", {0, 0, screen->width_in_pixels, screen->height_in_pixels}});
    return out;
}

// Blocks for several round trips per window, one after another, so the time grows with the number
// of windows.
std::optional<std::vector<X11Screen::Window>> X11Screen::windows() {
    xcb_screen_t* screen = screen_of(c_, screen_number_);
    const std::uint32_t client_list = atom("_NET_CLIENT_LIST");
    auto reply = own(xcb_get_property_reply(c_, xcb_get_property(c_, 0, screen->root, client_list, XCB_ATOM_WINDOW, 0, 1 << 16), nullptr));
    // No list at all is reported as none, which differs from a list with no windows: that one
    // returns an empty vector.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32) return std::nullopt;
    const auto* ids = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    const std::uint32_t net_name = atom("_NET_WM_NAME"), utf8 = atom("UTF8_STRING"), state = atom("_NET_WM_STATE"),
                        hidden = atom("_NET_WM_STATE_HIDDEN"), net_pid = atom("_NET_WM_PID");
    const std::string this_machine = platform::host_name();
    std::vector<Window> out;
    out.reserve(static_cast<std::size_t>(count));
    // A window may close after the list was read. Its requests then fail one by one, and it stays
    // in the result with an empty title and owner.
    for (int i = 0; i < count; ++i) {
        Window w{ids[i], {}, false};
        auto title = text_property(c_, ids[i], net_name, utf8);
        if (!title) title = text_property(c_, ids[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
        w.title = title.value_or(std::string());
        const auto states = cardinal_list(c_, ids[i], state, XCB_ATOM_ATOM);
        // The state is a list of atoms, of which hidden may be one among several.
        w.hidden = std::ranges::find(states, hidden) != states.end();
        w.owner = class_of(text_property(c_, ids[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).value_or(std::string()));
        // The process is asked for only when the window gives no class, which saves two round
        // trips for the others.
        if (w.owner.empty()) {
            // A process id means something only on the machine the window's program runs on.
            const auto machine = text_property(c_, ids[i], XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_ANY);
            const auto pid = cardinal_list(c_, ids[i], net_pid, XCB_ATOM_CARDINAL);
            if (!pid.empty() && pid.front() > 0 && (!machine || *machine == this_machine))
                w.owner = platform::process_name(static_cast<pid_t>(pid.front()));
        }
        out.push_back(std::move(w));
    }
    return out;
}

// Viewable means that the window and all its ancestors are mapped. One that is mapped inside an
// unmapped parent therefore counts as hidden, not shown.
X11Screen::Presence X11Screen::window_presence(std::uint32_t id) {
    auto attributes = own(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, id), nullptr));
    if (!attributes) return Presence::Gone;
    return attributes->map_state == XCB_MAP_STATE_VIEWABLE ? Presence::Shown : Presence::Hidden;
}

// The size is that of the inside, without the border, and an unmapped window has one too.
std::optional<std::pair<std::uint32_t, std::uint32_t>> X11Screen::window_size(std::uint32_t id) {
    auto geometry = own(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, id), nullptr));
    if (!geometry) return std::nullopt;
    return std::pair<std::uint32_t, std::uint32_t>{geometry->width, geometry->height};
}

std::optional<std::pair<std::int32_t, std::int32_t>> X11Screen::pointer() {
    xcb_screen_t* screen = screen_of(c_, screen_number_);
    auto reply = own(xcb_query_pointer_reply(c_, xcb_query_pointer(c_, screen->root), nullptr));
    // With the pointer on another screen of the same display, the coordinates would not belong to
    // this root.
    if (!reply || !reply->same_screen) return std::nullopt;
    return std::pair<std::int32_t, std::int32_t>{reply->root_x, reply->root_y};
}

std::optional<RgbaImage> X11Screen::grab(ScreenRect& rect) {
    xcb_screen_t* screen = screen_of(c_, screen_number_);
    // Taken from the root: a window partly off the screen cannot be read by itself, and what the
    // user sees of it is what is shared.
    const std::int64_t left = std::max<std::int64_t>(rect.x, 0), top = std::max<std::int64_t>(rect.y, 0);
    // Added in 64 bits, since x plus width can exceed 32. On a 1920 × 1080 screen, {-100, 50, 400,
    // 300} gives left 0, right 300, top 50, bottom 350, so 300 × 300 pixels are taken at (0, 50).
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(rect.x) + rect.width, screen->width_in_pixels);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(rect.y) + rect.height, screen->height_in_pixels);
    // The server refuses an image that reaches outside the root, and an empty one, so neither is
    // requested.
    if (right <= left || bottom <= top) return std::nullopt;
    // Written before the pixels are fetched: the caller's rectangle is already cut when a later
    // step returns none.
    rect = ScreenRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::uint32_t>(right - left),
                      static_cast<std::uint32_t>(bottom - top)};
    const xcb_visualtype_t* visual = visual_of(screen, screen->root_visual);
    if (!visual) return std::nullopt;
    auto reply = own(xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<std::int16_t>(rect.x), static_cast<std::int16_t>(rect.y),
                      static_cast<std::uint16_t>(rect.width), static_cast<std::uint16_t>(rect.height), ~0u),
        nullptr));
    if (!reply) return std::nullopt;
    return to_rgba(c_, *reply, *visual, rect.width, rect.height);
}

// The first call asks the server and stores the answer; later calls return it without a round
// trip.
bool X11Screen::has_composite() {
    if (!composite_) {
        // Presence has to be known before the version is asked: xcb puts the whole connection into
        // an error state when a request belongs to an extension the server lacks.
        const auto* extension = xcb_get_extension_data(c_, &xcb_composite_id);
        bool usable = extension && extension->present;
        if (usable) {
            auto version = own(xcb_composite_query_version_reply(c_, xcb_composite_query_version(c_, 0, 4), nullptr));
            // Naming a window's storage came with 0.2.
            usable = version && (version->major_version > 0 || version->minor_version >= 2);
        }
        composite_ = usable;
    }
    return *composite_;
}

std::optional<RgbaImage> X11Screen::grab_window(std::uint32_t id, ScreenRect& place) {
    if (!has_composite()) return std::nullopt;
    xcb_screen_t* screen = screen_of(c_, screen_number_);
    // This one reply serves twice: the map state here, and below the visual, which can differ from
    // that of the root.
    auto attributes = own(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, id), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
    if (!redirected_.contains(id)) {
        // Automatic: the server still shows the window as ever, and keeps its contents apart.
        // Refused when a compositor already keeps them, which serves as well.
        std::free(xcb_request_check(c_, xcb_composite_redirect_window_checked(c_, id, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
        // Recorded even when the request was refused, so that it is made once per window and not
        // for every frame.
        redirected_.insert(id);
    }
    // Read anew on each call, as the window may have been resized since the last frame.
    auto geometry = own(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, id), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0) return std::nullopt;
    auto origin = own(xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, id, screen->root, 0, 0), nullptr));
    // The window's own (0, 0) translated to the root gives its place. Without an answer the place
    // is (0, 0), but the pixels are still taken.
    place = ScreenRect{origin ? origin->dst_x : 0, origin ? origin->dst_y : 0, geometry->width, geometry->height};
    const xcb_visualtype_t* visual = visual_of(screen, attributes->visual);
    if (!visual) return std::nullopt;
    // Named anew for every frame: the storage is replaced whenever the window is resized.
    const xcb_pixmap_t pixmap = xcb_generate_id(c_);
    // Checked, because the window can be unmapped or closed since its attributes were read; the
    // name then refers to nothing.
    if (auto error = own(xcb_request_check(c_, xcb_composite_name_window_pixmap_checked(c_, id, pixmap)))) return std::nullopt;
    // The storage includes the border, so reading starts inside it. An 800 × 600 window with a
    // border of 2 has 804 × 604 pixels stored and is read from (2, 2).
    const std::uint16_t border = geometry->border_width;
    auto reply = own(xcb_get_image_reply(c_,
                                         xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, static_cast<std::int16_t>(border),
                                                       static_cast<std::int16_t>(border), geometry->width, geometry->height, ~0u),
                                         nullptr));
    // Freed before the reply is tested, so that the failing path releases it too; a name left
    // behind would keep the storage alive on the server.
    xcb_free_pixmap(c_, pixmap);
    if (!reply) return std::nullopt;
    return to_rgba(c_, *reply, *visual, geometry->width, geometry->height);
}

}  // namespace quorvane::media
