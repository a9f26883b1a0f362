#pragma once
#include <chrono>
#include <optional>
// The screen share's side path on the window: the peer's newest frame and the share's statistics
// line, read from the call's share feed when a snapshot comes and on a timer between them, never
// from a message. A frame is turned into a picture once, when the feed's serial moves. UI thread.
#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>

#include "records/call_media.hpp"
#include "records/share_feed.hpp"
#include "ui/images/image_provider.hpp"
#include "ui/window/main_window.hpp"

namespace quorvane::ui {

//! "29.9 fps · 2500 kbps · 10 KB/frame", and " · sys audio" while the share carries the sound.
QString share_stats_line(const api::CallStats& stats);

class LiveStreamView {
public:
    //! What the newest snapshot says: the call's feed (none without a call), whether the user's
    //! own share runs, and the peer's name.
    void follow(std::shared_ptr<api::ShareFeed> feed, bool call_present, bool sharing, std::string_view peer_name = {});
    //! Writes the frame, `live_stream_visible`, the title ("Bob's window" while the peer shares
    //! a window, else "Bob's screen") and the statistics line where they changed.
    void refresh(CallArea& call, ImageResolver& images);
    //! How often the timer should read the feed between snapshots: often while a share shows
    //! (the user's, or the peer's), seldom in a call without one (a peer's first frame comes with
    //! a snapshot anyway), never without a call. A call wakes the window for what it draws.
    std::optional<std::chrono::milliseconds> reading_period() const {
        if (!feed_) return std::nullopt;
        return sharing_ || has_frame_ ? std::chrono::milliseconds(40) : std::chrono::milliseconds(500);
    }

private:
    std::shared_ptr<api::ShareFeed> feed_;
    bool sharing_ = false;
    QString peer_name_;
    const api::ShareFeed* shown_feed_ = nullptr;  // the feed `serial_` belongs to
    std::uint64_t serial_ = 0;
    bool has_frame_ = false;
};

}  // namespace quorvane::ui
