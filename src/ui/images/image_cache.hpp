#pragma once
// Decoded pictures of the image byte store. The network side keeps image files' bytes under their
// keys (an avatar URL, an icon URL, an attachment URL); the UI decodes each once and keeps the
// image for as long as the same bytes come back, up to 256 keys and 128 MiB of decoded pixels,
// the oldest first insertion going first.
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvane::ui {

using ImageBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
//! The byte store as a snapshot carries it: shared, never changed once published.
using ImageStore = std::map<std::string, ImageBytes, std::less<>>;

//! Decodes image file bytes (format from the content) within Qt's allocation limit; a null
//! image when they do not decode.
QImage decode_image(const std::vector<std::uint8_t>& bytes);

class ImageCache {
public:
    static constexpr std::size_t capacity = 256;
    //! Decoded pictures are large (a 4000 x 3000 photo holds 48 MB): the count alone bounds nothing.
    static constexpr std::size_t capacity_bytes = std::size_t{128} << 20;

    explicit ImageCache(std::size_t max_count = capacity, std::size_t max_bytes = capacity_bytes)
        : max_count_(max_count), max_bytes_(max_bytes) {}

    //! The picture for `key`: decoded once per distinct byte buffer, absent when the store has
    //! no bytes for the key or they do not decode.
    std::optional<QImage> image_for_key(const ImageStore& store, std::string_view key);

    std::size_t size() const { return entries_.size(); }
    //! The decoded pixels held, in bytes.
    std::size_t bytes() const { return bytes_; }
    std::size_t max_bytes() const { return max_bytes_; }
    std::uint64_t decodes() const { return decodes_; }
    bool holds(std::string_view key) const { return entries_.contains(std::string(key)); }

private:
    struct Entry {
        ImageBytes bytes;  // the buffer the image was decoded from
        QImage image;
    };
    void insert(const std::string& key, Entry entry);

    std::unordered_map<std::string, Entry> entries_;
    std::deque<std::string> order_;  // keys by first insertion
    std::uint64_t decodes_ = 0;
    std::size_t bytes_ = 0;
    std::size_t max_count_;
    std::size_t max_bytes_;
};

}  // namespace quorvane::ui
