/*
 * Turns the peer's receiver reports into an extra playback delay and leaves it in a shared atomic,
 * which the poll loop rewrites as new reports come in.
 */
#include "media/call/call_stats.hpp"

#include <algorithm>

#include "runtime/timer.hpp"

namespace quorvane::media {

float network_delay_from(const webrtc::RemoteInboundStats& stats) {
    const double rtt_ms = stats.round_trip_time.value_or(0.0) * 1000.0;
    const double base = stats.fraction_lost > 0.05 ? 60.0 : 0.0;
    // A 250 ms round trip with 10 % loss gives 60 + 100 * 0.5 = 110; a missing round trip counts
    // as 0 and adds nothing.
    const double extra = rtt_ms > 150.0 ? base + (rtt_ms - 150.0) * 0.5 : base;
    return static_cast<float>(std::clamp(extra, 0.0, 460.0));
}

runtime::Task<void> poll_call_stats(std::shared_ptr<webrtc::PeerConnection> pc,
                                    std::shared_ptr<std::atomic<float>> network_delay_ms,
                                    std::chrono::milliseconds period) {
    for (;;) {
        auto asked = pc->remote_inbound_stats();
        std::optional<webrtc::RemoteInboundStats> stats = co_await std::move(asked);
        if (stats) network_delay_ms->store(network_delay_from(*stats));
        co_await runtime::sleep_for(period);
    }
}


}  // namespace quorvane::media
