/*
 * Runs a screen share from source to JPEG frames on a detached thread. A source is resolved to a
 * monitor rectangle or a window id, and each pass grabs it, paints the pointer, scales, encodes
 * and sends the result. The thread keeps a copy of the last frame for a window that becomes
 * hidden, and counts failures in a row to decide when to resolve again or give up. The caller
 * shares only the stop flag and the frame queue with it.
 */
#include "media/screenshare/screen_capture.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <thread>

#include "media/screenshare/frame_shape.hpp"
#include "media/screenshare/jpeg_codec.hpp"
#include "util/log.hpp"

namespace quorvane::media {

namespace {

// Reads an id such as "0x1a" as 26. The prefix is skipped because from_chars does not accept it in
// base 16. A bare "0x", trailing characters as in "0x1g", and a value beyond 32 bits all give
// none.
std::optional<std::uint32_t> window_of(const std::string& id) {
    if (!id.starts_with("0x") || id.size() == 2) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(id.data() + 2, id.data() + id.size(), value, 16);
    if (ec != std::errc() || end != id.data() + id.size()) return std::nullopt;
    return value;
}

// What stands in for a window hidden before its first frame: a plain picture of its size, never
// the screen where it was.
std::optional<std::vector<std::uint8_t>> hidden_window_frame(X11Screen& screen, const ShareTarget& target) {
    const auto size = screen.window_size(target.window);
    if (!size) return std::nullopt;
    // A side of 0 is raised to 1, as encode_jpeg refuses an empty picture.
    const auto [width, height] = share_size(std::max<std::uint32_t>(size->first, 1), std::max<std::uint32_t>(size->second, 1));
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3, hidden_window_grey);
    auto jpeg = encode_jpeg(rgb, width, height);
    if (!jpeg) return std::nullopt;
    return std::move(*jpeg);
}

// The display is opened once. If that fails, each pass counts as a failure until the limit ends
// the thread; with the default timings that is the 32nd pass, after 31 waits of 125 ms or about
// 3.9 seconds.
void capture_thread(api::ShareSource source, FrameSender frames, std::shared_ptr<std::atomic<bool>> stop,
                    std::string display, CaptureTimings timings) {
    auto screen = X11Screen::open(display.empty() ? nullptr : display.c_str());
    std::optional<ShareTarget> target;
    if (screen) target = resolve_share_target(**screen, source);
    int failures = 0;
    // The last frame sent: a hidden window goes on sending it, more slowly, until it shows again.
    std::optional<std::vector<std::uint8_t>> last;
    auto last_sent = std::chrono::steady_clock::time_point{};
    // The flag is read once a pass, so a stop set during the sleep takes effect when the sleep
    // ends.
    while (!stop->load()) {
        const auto started = std::chrono::steady_clock::now();
        std::optional<std::vector<std::uint8_t>> frame;
        if (screen && target) frame = capture_screen_frame(**screen, *target);
        const bool hidden = !frame && screen && target && target->kind == api::ShareSource::Kind::Window &&
                            (*screen)->window_presence(target->window) == X11Screen::Presence::Hidden;
        if (frame) {
            failures = 0;
            // Copied before the frame is moved into the queue, so it can be sent again later.
            last = *frame;
            last_sent = started;
            if (!frames.send(std::move(*frame))) return;
        } else if (hidden) {
            failures = 0;
            if (!last) last = hidden_window_frame(**screen, *target);
            if (last && (last_sent == std::chrono::steady_clock::time_point{} || started - last_sent >= timings.hidden_period)) {
                last_sent = started;
                if (!frames.send(std::vector<std::uint8_t>(*last))) return;
            }
        } else {
            ++failures;
            if (failures >= timings.give_up_after) return;
            // With the defaults this happens at failures 8, 16 and 24. An empty result leaves the
            // target unset, and the passes go on failing until the next lookup.
            if (screen && failures % timings.resolve_every == 0) target = resolve_share_target(**screen, source);
        }
        const auto spent = std::chrono::steady_clock::now() - started;
        // Only the rest of the period is slept: a pass of 40 ms waits 85 ms of 125, and one of 200
        // ms starts the next immediately.
        if (spent < timings.period) std::this_thread::sleep_for(timings.period - spent);
    }
}

}  // namespace

std::optional<ShareTarget> resolve_share_target(X11Screen& screen, const api::ShareSource& source) {
    if (source.kind == api::ShareSource::Kind::Monitor) {
        for (const auto& m : screen.monitors())
            if (m.name == source.id) return ShareTarget{source.kind, m.rect, 0};
        return std::nullopt;
    }
    const auto window = window_of(source.id);
    if (!window || screen.window_presence(*window) == X11Screen::Presence::Gone) return std::nullopt;
    return ShareTarget{source.kind, {}, *window};
}

std::optional<std::vector<std::uint8_t>> capture_screen_frame(X11Screen& screen, const ShareTarget& target) {
    // A monitor is what the screen shows there; a window only its own pixels, never what covers it.
    ScreenRect rect = target.monitor;
    auto image = target.kind == api::ShareSource::Kind::Monitor ? screen.grab(rect) : screen.grab_window(target.window, rect);
    if (!image) return std::nullopt;
    // The pointer is in screen coordinates and rect holds the origin of the picture: a pointer at
    // (500, 300) over a rect at (400, 100) is painted at (100, 200). The subtraction is done in 64
    // bits so it cannot overflow, and paint_pointer skips what falls outside.
    if (const auto at = screen.pointer()) paint_pointer(*image, std::int64_t(at->first) - rect.x, std::int64_t(at->second) - rect.y);
    const auto [width, height] = share_size(image->width, image->height);
    const auto rgb = scaled_rgb(*image, width, height);
    auto jpeg = encode_jpeg(rgb, width, height);
    if (!jpeg) return std::nullopt;
    return std::move(*jpeg);
}

bool spawn_screen_capture(api::ShareSource source, FrameSender frames, std::shared_ptr<std::atomic<bool>> stop,
                          std::string display, CaptureTimings timings) {
    try {
        // The thread is detached, so it has to own what it uses: the arguments are moved into it,
        // and the shared pointer keeps the stop flag alive even if the caller lets go first.
        std::thread(capture_thread, std::move(source), std::move(frames), std::move(stop), std::move(display), timings).detach();
    } catch (const std::system_error& e) {
        log::line("[share] could not start the capture thread: " + std::string(e.what()));
        return false;
    }
    return true;
}

}  // namespace quorvane::media
