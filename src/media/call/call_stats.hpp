#pragma once
// The two measurements of a one-to-one call: the extra playback delay the peer's receiver reports
// ask for (round-trip time and loss), and the once-a-second statistics of a screen share.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "media/webrtc/peer_connection.hpp"
#include "records/call_media.hpp"

namespace quorvane::media {

//! The extra playback delay the peer's report asks for: 60 ms above 5 % loss, plus half of the
//! round-trip time above 150 ms; within 0..460.
float network_delay_from(const webrtc::RemoteInboundStats& stats);

//! Every `period` (the first at once) stores the delay the connection's statistics give; a
//! report without remote-inbound statistics changes nothing. Runs until aborted.
runtime::Task<void> poll_call_stats(std::shared_ptr<webrtc::PeerConnection> pc,
                                    std::shared_ptr<std::atomic<float>> network_delay_ms,
                                    std::chrono::milliseconds period);

//! The frames and bytes of a share since the window started.
struct ShareStatsWindow {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::uint32_t frames = 0;
    std::uint64_t bytes = 0;

    //! Counts one frame of `frame_bytes` at `now`. Once the window is at least a second long it
    //! gives its rates (with `system_audio` as the sharing side's switch) and starts anew at `now`.
    std::optional<api::CallStats> record(std::uint32_t frame_bytes, bool system_audio,
                                         std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
};

}  // namespace quorvane::media
