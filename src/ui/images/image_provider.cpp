/*
 * Turns decoded pictures into URLs for QML and serves them back at the size asked for. The
 * resolver gets a picture from its cache and publishes it on the shelf, which returns the URL.
 * When QML requests that URL, the provider takes the picture off the shelf by key and scales it
 * down if a smaller size will do. The shelf is shared by both sides, so its mutex guards each
 * access.
 */
#include "ui/images/image_provider.hpp"

#include <QUrl>

namespace quorvane::ui {

QString ImageShelf::publish(const QString& key, const QImage& image) {
    std::lock_guard lock(mutex_);
    Slot& slot = slots_[key];
    // Version 0 marks a slot just created. The cache key identifies the pixel data without
    // comparing it, so equal pixels decoded anew still get a new version.
    if (slot.version == 0 || slot.image.cacheKey() != image.cacheKey()) {
        bytes_ -= slot_bytes(slot);
        slot.image = image;
        bytes_ += slot_bytes(slot);
        // The counter is shared by all keys, so a key pruned and published again never repeats an
        // earlier URL.
        slot.version = next_version_++;
    }
    // Concatenated, not formatted: the encoded key holds "%2F" and the like, which arg() would take
    // for placeholders.
    return QStringLiteral("image://") + QLatin1String(image_provider_id) + u'/' +
           QString::fromLatin1(QUrl::toPercentEncoding(key)) + QStringLiteral("?v=") + QString::number(slot.version);
}

QImage ImageShelf::take(const QString& id) const {
    const qsizetype mark = id.lastIndexOf(u'?');
    const QString key = QUrl::fromPercentEncoding((mark < 0 ? id : id.left(mark)).toLatin1());
    std::lock_guard lock(mutex_);
    const auto it = slots_.constFind(key);
    // The version is not checked: an old URL gets the key's current picture. The returned copy
    // shares its pixels and outlives a prune.
    return it == slots_.cend() ? QImage() : it->image;
}

std::size_t ImageShelf::size() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(slots_.size());
}

std::size_t ImageShelf::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

QSize served_size(const QSize& picture, const QString& id, const QSize& requested) {
    QSize wanted = requested;
    if (!wanted.isValid() || wanted.isEmpty()) {
        wanted = {};
        const qsizetype mark = id.lastIndexOf(u'?');
        if (mark >= 0) {
            for (const QStringView part : QStringView(id).mid(mark + 1).split(u'&')) {
                if (!part.startsWith(u"s=")) continue;
                bool ok = false;
                const int edge = part.mid(2).toInt(&ok);
                if (ok && edge > 0) wanted = {edge, edge};
            }
        }
    }
    if (!wanted.isValid() || wanted.isEmpty() || picture.isEmpty()) return {};
    // A 4000 x 3000 picture with "s=100" becomes 133 x 100, the shorter side filling the square.
    const QSize scaled = picture.scaled(wanted, Qt::KeepAspectRatioByExpanding);
    // Never made larger than it is: that costs memory and shows nothing more.
    if (scaled.width() >= picture.width() || scaled.height() >= picture.height()) return {};
    return scaled;
}

ImageProvider::ImageProvider(std::shared_ptr<ImageShelf> shelf)
    : QQuickImageProvider(QQuickImageProvider::Image), shelf_(std::move(shelf)) {}

QImage ImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested_size) {
    QImage image = shelf_->take(id);
    // The full size is reported, taken before any scaling.
    if (size != nullptr) *size = image.size();
    if (const QSize served = served_size(image.size(), id, requested_size); served.isValid()) {
        image = image.scaled(served, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QString ImageResolver::url_for(const ImageStore& store, std::string_view key) {
    const auto image = cache_.image_for_key(store, key);
    if (!image) return {};
    const QString url = shelf_->publish(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), *image);
    // Past twice what the cache keeps, the shelf keeps only what the cache still holds.
    if (shelf_->size() > 2 * ImageCache::capacity || shelf_->bytes() > 2 * cache_.max_bytes()) {
        // The cache does not know pictures from url_for_image, so without the prefix test they
        // would be dropped here.
        shelf_->prune([this](const QString& k) { return cache_.holds(k.toStdString()) || k.startsWith(u'\x01'); });
    }
    return url;
}

QString ImageResolver::url_for_image(const QString& key, const QImage& image) {
    // Keys of pictures outside the store start with U+0001, which no store key holds.
    return shelf_->publish(QChar(1) + key, image);
}

}  // namespace quorvane::ui
