/*
 * Keeps the latest frame and statistics behind one mutex, so a reader gets image, window flag and
 * serial from the same change. Frames go out as copies whose shared pointer keeps the image alive
 * after the lock is released.
 */
#include "records/share_feed.hpp"

#include <utility>

namespace quorvane::api {

void ShareFeed::put_frame(std::shared_ptr<const ShareImage> image, bool window) {
    std::lock_guard lock(mutex_);
    frame_.image = std::move(image);
    frame_.window = window;
    ++frame_.serial;
}

void ShareFeed::clear_frame() {
    std::lock_guard lock(mutex_);
    frame_.image.reset();
    frame_.window = false;
    ++frame_.serial;
}

ShareFeed::Frame ShareFeed::frame() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

void ShareFeed::put_stats(const CallStats& stats) {
    std::lock_guard lock(mutex_);
    stats_ = stats;
}

std::optional<CallStats> ShareFeed::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

void ShareFeed::clear() {
    std::lock_guard lock(mutex_);
    frame_.image.reset();
    frame_.window = false;
    // The serial rises here too; going back to 0 could make a reader miss a later frame whose
    // number it had already seen.
    ++frame_.serial;
    stats_.reset();
}

}  // namespace quorvane::api
