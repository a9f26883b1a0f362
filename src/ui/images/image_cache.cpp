#include "ui/images/image_cache.hpp"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace quorvane::ui {

QImage decode_image(const std::vector<std::uint8_t>& bytes) {
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The reader refuses pictures whose decoded size passes Qt's allocation limit, so a hostile
    // file cannot make the UI allocate gigabytes.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<QImage> ImageCache::image_for_key(const ImageStore& store, std::string_view key) {
    if (key.empty() || store.empty()) return std::nullopt;
    const auto stored = store.find(key);
    if (stored == store.end() || !stored->second) return std::nullopt;
    const ImageBytes& bytes = stored->second;

    const std::string k(key);
    if (const auto hit = entries_.find(k); hit != entries_.end()) {
        // The same buffer, or a new one with the same content: the picture stands. Comparing
        // every byte (not a length and a header) keeps a changed file from showing the old one.
        if (hit->second.bytes == bytes || *hit->second.bytes == *bytes) {
            hit->second.bytes = bytes;
            return hit->second.image;
        }
    }
    ++decodes_;
    QImage image = decode_image(*bytes);
    if (image.isNull()) return std::nullopt;
    insert(k, {bytes, image});
    return image;
}

namespace {

std::size_t pixel_bytes(const QImage& image) { return static_cast<std::size_t>(std::max<qsizetype>(image.sizeInBytes(), 0)); }

}  // namespace

void ImageCache::insert(const std::string& key, Entry entry) {
    bytes_ += pixel_bytes(entry.image);
    if (const auto known = entries_.find(key); known != entries_.end()) {
        bytes_ -= pixel_bytes(known->second.image);
        known->second = std::move(entry);
    } else {
        entries_.emplace(key, std::move(entry));
        order_.push_back(key);
    }
    // The newest picture stays even when it alone is over the byte limit: it is being shown.
    while (order_.size() > max_count_ || (bytes_ > max_bytes_ && order_.size() > 1)) {
        const auto oldest = entries_.find(order_.front());
        bytes_ -= pixel_bytes(oldest->second.image);
        entries_.erase(oldest);
        order_.pop_front();
    }
}

}  // namespace quorvane::ui
