#include "ui/bridge/live_stream.hpp"

#include <QImage>


namespace quorvane::ui {

namespace {

// Always with a point: the process runs under the user's locale.
QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// The frame's pixels in a picture of their own: the feed's buffer is shared with the receiver.
QImage picture_of(const api::ShareImage& image) {
    const auto w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    if (w <= 0 || h <= 0 || image.rgb.size() < static_cast<std::size_t>(w) * 3 * static_cast<std::size_t>(h))
        return {};
    return QImage(image.rgb.data(), w, h, w * 3, QImage::Format_RGB888).copy();
}

}  // namespace

QString share_stats_line(const api::CallStats& stats) {
    const float kilobytes = static_cast<float>(stats.frame_bytes) * (1.0f / 1024.0f);
    return fixed(stats.fps, 1) + QStringLiteral(" fps · ") + fixed(stats.kbps, 0) + QStringLiteral(" kbps · ") +
           fixed(kilobytes, 0) + QStringLiteral(" KB/frame") + (stats.system_audio ? QStringLiteral(" · sys audio") : QString());
}

void LiveStreamView::follow(std::shared_ptr<api::ShareFeed> feed, bool call_present, bool sharing, std::string_view peer_name) {
    feed_ = call_present ? std::move(feed) : nullptr;
    sharing_ = sharing;
    peer_name_ = QString::fromUtf8(peer_name.data(), static_cast<qsizetype>(peer_name.size()));
}

void LiveStreamView::refresh(CallArea& w, ImageResolver& images) {
    if (!feed_) {
        // Without a call nothing of a stream shows; the next call's feed is read from its start.
        has_frame_ = false;
        shown_feed_ = nullptr;
        w.write_live_stream_visible(false);
        w.write_call_stats_text({});
        return;
    }
    const auto frame = feed_->frame();
    if (feed_.get() != shown_feed_ || frame.serial != serial_) {
        shown_feed_ = feed_.get();
        serial_ = frame.serial;
        const QImage picture = frame.image ? picture_of(*frame.image) : QImage();
        has_frame_ = !picture.isNull();
        // The tile keeps the last picture's address while it goes; a new one reloads it.
        if (has_frame_) w.write_live_stream_frame(images.url_for_image(QStringLiteral("live-stream"), picture));
    }
    w.write_live_stream_visible(has_frame_);
    w.write_live_stream_title(peer_name_ + (frame.window ? QStringLiteral("'s window") : QStringLiteral("'s screen")));
    // The line belongs to a share that runs, the user's or the peer's.
    const auto stats = feed_->stats();
    w.write_call_stats_text(stats && (sharing_ || has_frame_) ? share_stats_line(*stats) : QString());
}

}  // namespace quorvane::ui
