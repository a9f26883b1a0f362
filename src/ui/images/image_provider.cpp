#include "ui/images/image_provider.hpp"

#include <QUrl>

namespace quorvane::ui {

QString ImageShelf::publish(const QString& key, const QImage& image) {
    std::lock_guard lock(mutex_);
    Slot& slot = slots_[key];
    if (slot.version == 0 || slot.image.cacheKey() != image.cacheKey()) {
        slot.image = image;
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
    return it == slots_.cend() ? QImage() : it->image;
}

std::size_t ImageShelf::size() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(slots_.size());
}

ImageProvider::ImageProvider(std::shared_ptr<ImageShelf> shelf)
    : QQuickImageProvider(QQuickImageProvider::Image), shelf_(std::move(shelf)) {}

QImage ImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested_size) {
    QImage image = shelf_->take(id);
    if (size != nullptr) *size = image.size();
    if (!image.isNull() && requested_size.isValid() && !requested_size.isEmpty()) {
        image = image.scaled(requested_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    return image;
}

QString ImageResolver::url_for(const ImageStore& store, std::string_view key) {
    const auto image = cache_.image_for_key(store, key);
    if (!image) return {};
    const QString url = shelf_->publish(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), *image);
    if (shelf_->size() > 2 * ImageCache::capacity) {
        shelf_->prune([this](const QString& k) { return cache_.holds(k.toStdString()) || k.startsWith(u'\x01'); });
    }
    return url;
}

QString ImageResolver::url_for_image(const QString& key, const QImage& image) {
    // Keys of pictures outside the store start with U+0001, which no store key holds.
    return shelf_->publish(QChar(1) + key, image);
}

}  // namespace quorvane::ui
