/*
 * Counts a share's frames and bytes and, when a second or more has passed, turns them into rates
 * and restarts.
 */
#include "media/call/share_stats.hpp"

namespace quorvane::media {

std::optional<api::CallStats> ShareStatsWindow::record(std::uint32_t frame_bytes, bool system_audio,
                                                       std::chrono::steady_clock::time_point now) {
    ++frames;
    bytes += frame_bytes;
    const double elapsed = std::chrono::duration<double>(now - started).count();
    if (elapsed < 1.0) return std::nullopt;
    // 30 frames with 250,000 bytes in 1.25 s give 24 frames and 1600 kilobits per second; the last
    // value is the newest frame's size, not an average.
    api::CallStats stats{system_audio, static_cast<float>(frames / elapsed),
                         static_cast<float>(double(bytes) * 8.0 / 1000.0 / elapsed), frame_bytes};
    *this = ShareStatsWindow{now, 0, 0};
    return stats;
}

}  // namespace quorvane::media
