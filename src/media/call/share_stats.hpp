#pragma once
// The once-a-second statistics of a screen share, on either side of it.
#include <chrono>
#include <cstdint>
#include <optional>

#include "records/call_media.hpp"

namespace quorvane::media {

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
