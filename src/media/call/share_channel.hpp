#pragma once
// The sending side of a share: waits for the call's "screenshare" channel to open, runs the
// capture thread and the system-audio capture, cuts each frame into chunks on the channel and
// reports the share's start, statistics and end.
#include <chrono>
#include <memory>
#include <string>

#include "media/call/call_session.hpp"
#include "media/screenshare/screen_capture.hpp"
#include "platform/audio_input.hpp"

namespace quorvane::media {

//! A frame is skipped while the channel still holds more than this many frames of the size of
//! the one in hand, not yet handed to the network: on a slow link the queue, and with it the
//! picture's delay, stays short instead of growing without end.
inline constexpr std::size_t share_queue_frames = 2;

struct ShareChannelOptions {
    //! The audio layer whose loopback input carries the system audio; none: no system audio.
    platform::AudioHostHandle audio{};
    std::string display{};  // the X display to capture; empty: `DISPLAY`
    CaptureTimings capture{};
    std::chrono::milliseconds open_wait{10'000};
};

//! Runs one share until `stop` is set or its capture ends. `ShareStarted` follows the first
//! captured frame; `ShareStopped` says why a share could not start or ended on its own (the
//! viewer gets `StreamEnd` first); a user's stop ends it quietly. `system_audio` is read live.
//! A frame is skipped while the channel is behind (`share_queue_frames`); the statistics count
//! the frames sent.
runtime::Task<void> run_screen_share_channel(api::ShareSource source, std::shared_ptr<webrtc::DataChannel> channel,
                                             CallEventSender events, SharedFlag stop, SharedFlag system_audio,
                                             ShareChannelOptions options = {});

//! The session's share runner over `run_screen_share_channel` with these options.
ShareRunner screen_share_runner(ShareChannelOptions options);

}  // namespace quorvane::media
