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

void ImageCache::insert(const std::string& key, Entry entry) {
    const bool known = entries_.contains(key);
    entries_.insert_or_assign(key, std::move(entry));
    if (!known) order_.push_back(key);
    while (order_.size() > capacity) {
        entries_.erase(order_.front());
        order_.pop_front();
    }
}

}  // namespace quorvane::ui
