#pragma once
// Pictures reach QML as "image://quorvane/<key>?v=<version>" URLs: the UI thread puts each decoded
// image on a shelf and hands out its URL; the version grows whenever the picture under a key
// changes, so an Image element reloads exactly then. QML's image loader threads read the shelf.
#include <QHash>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

#include "ui/images/image_cache.hpp"

namespace quorvane::ui {

inline constexpr const char* image_provider_id = "quorvane";

class ImageShelf {
public:
    //! Puts `image` under `key` and returns its URL; the same picture keeps its URL.
    QString publish(const QString& key, const QImage& image);
    //! The picture a URL's id ("<key>?v=<n>") names; null when gone.
    QImage take(const QString& id) const;
    //! Drops the keys `keep` refuses.
    template <class Keep>
    void prune(Keep keep) {
        std::lock_guard lock(mutex_);
        for (auto it = slots_.begin(); it != slots_.end();) {
            if (keep(it.key())) {
                ++it;
                continue;
            }
            bytes_ -= slot_bytes(*it);
            it = slots_.erase(it);
        }
    }
    std::size_t size() const;
    //! The pixels of the pictures on the shelf, in bytes (shared ones counted for each key).
    std::size_t bytes() const;

private:
    struct Slot {
        QImage image;
        quint64 version = 0;
    };
    static std::size_t slot_bytes(const Slot& slot) {
        return static_cast<std::size_t>(std::max<qsizetype>(slot.image.sizeInBytes(), 0));
    }
    mutable std::mutex mutex_;
    QHash<QString, Slot> slots_;
    quint64 next_version_ = 1;
    std::size_t bytes_ = 0;
};

//! The size a picture is handed out at: `requested` (an Image's sourceSize), else the square of
//! the URL's "s=" hint (a Canvas cannot ask for a size), covering it with the picture's aspect;
//! never larger than the picture itself. An invalid size means the picture as it is.
QSize served_size(const QSize& picture, const QString& id, const QSize& requested);

class ImageProvider : public QQuickImageProvider {
public:
    explicit ImageProvider(std::shared_ptr<ImageShelf> shelf);
    QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;

private:
    std::shared_ptr<ImageShelf> shelf_;
};

//! The UI thread's road from a snapshot's byte store to an image URL.
class ImageResolver {
public:
    explicit ImageResolver(std::shared_ptr<ImageShelf> shelf) : shelf_(std::move(shelf)) {}
    //! The URL of the picture under `key`, or "" when there is nothing to show.
    QString url_for(const ImageStore& store, std::string_view key);
    QString url_for(const ImageStore& store, const QString& key) { return url_for(store, key.toStdString()); }
    //! The URL of a picture that is not in the store (a camera frame, the composer's image).
    QString url_for_image(const QString& key, const QImage& image);
    ImageCache& cache() { return cache_; }

private:
    std::shared_ptr<ImageShelf> shelf_;
    ImageCache cache_;
};

}  // namespace quorvane::ui
