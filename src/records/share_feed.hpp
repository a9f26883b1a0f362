#pragma once
// The side path of a screen share: what the window shows of it at frame rate without a message.
// The call subscription writes it (the peer's decoded frames, either side's statistics); the
// window reads it on a timer and asks again only when the serial moved. The state keeps one and
// hands it to each call's subscription.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "records/call_media.hpp"

namespace quorvane::api {

//! One decoded frame: 8-bit RGB, `width` × 3 bytes a row, the top row first.
struct ShareImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

class ShareFeed {
public:
    //! The peer's latest frame; `serial` grows with every change (0: nothing happened yet).
    struct Frame {
        std::uint64_t serial = 0;
        std::shared_ptr<const ShareImage> image;  // none: no stream, or it ended
        bool window = false;                      // the peer shares a window; else a screen
    };

    void put_frame(std::shared_ptr<const ShareImage> image, bool window = false);
    //! The peer's stream ended: no image any more.
    void clear_frame();
    Frame frame() const;

    //! The latest statistics of the call's share, of whichever side shares (`CallStats`).
    void put_stats(const CallStats& stats);
    std::optional<CallStats> stats() const;

    //! A new call or the end of one: no frame, no statistics.
    void clear();

private:
    mutable std::mutex mutex_;
    Frame frame_{};
    std::optional<CallStats> stats_{};
};

}  // namespace quorvane::api
