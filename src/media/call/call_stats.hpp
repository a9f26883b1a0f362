#pragma once
// The two measurements of a one-to-one call: the extra playback delay the peer's receiver reports
// ask for (round-trip time and loss); the once-a-second statistics of a screen share are in
// share_stats.hpp.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "media/webrtc/peer_connection.hpp"
#include "media/call/share_stats.hpp"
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


}  // namespace quorvane::media
