#pragma once
// The capture of a share: a source resolved to what can be grabbed, one frame grabbed and made a
// JPEG, and the capture thread that does so at most 8 times a second until the share stops.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/screenshare/x11_screen.hpp"
#include "records/call_media.hpp"
#include "runtime/channel.hpp"

namespace quorvane::media {

//! A source resolved: the monitor's place, or the window (whose place is read for every frame,
//! as it may move).
struct ShareTarget {
    api::ShareSource::Kind kind = api::ShareSource::Kind::Monitor;
    ScreenRect monitor{};
    std::uint32_t window = 0;
};

//! The monitor of that name, or the window of that id, shown or not; none when there is none now.
std::optional<ShareTarget> resolve_share_target(X11Screen& screen, const api::ShareSource& source);

//! One frame: the target's pixels with the pointer painted in, at most 1280 wide, as a JPEG of
//! quality 55. A window gives its own pixels, whatever covers it. None when the target cannot be
//! grabbed now (gone, hidden, a monitor off the screen).
std::optional<std::vector<std::uint8_t>> capture_screen_frame(X11Screen& screen, const ShareTarget& target);

//! The pace of the capture thread. Tests shorten the period; the defaults are the shipped values.
struct CaptureTimings {
    std::chrono::milliseconds period{125};  // at most 8 frames a second
    int resolve_every = 8;                  // failures in a row before the source is looked up again
    int give_up_after = 32;                 // failures in a row that end the capture
    //! A hidden window sends its last frame again this often; hidden is no failure.
    std::chrono::milliseconds hidden_period{1'000};
};

//! The grey of the picture that stands for a window hidden before its first frame.
inline constexpr std::uint8_t hidden_window_grey = 0x30;

using FrameSender = runtime::Sender<std::vector<std::uint8_t>>;

//! Starts the detached capture thread of `source` on `display` (empty: `DISPLAY`): frames go
//! into `frames` until `stop` is set, the frame queue's receiver is gone, or `give_up_after`
//! attempts in a row gave no frame; the queue closes when it ends. While a shared window is
//! hidden (minimised, unmapped) it sends its last frame every `hidden_period`, or a plain grey
//! picture of its size when it had none. False when no thread could
//! be started (the queue closes at once).
bool spawn_screen_capture(api::ShareSource source, FrameSender frames, std::shared_ptr<std::atomic<bool>> stop,
                          std::string display = {}, CaptureTimings timings = {});

}  // namespace quorvane::media
