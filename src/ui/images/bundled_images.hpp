#pragma once
// The client's own pictures (the sign-in banner) reach QML as "image://bundled/<path>", <path>
// being the file's place in the QML module's resources. They are PNG files decoded by Qt's own
// decoder: an Image given a resource URL makes Qt load every image-format plugin first, a few
// milliseconds and shared libraries at start-up for formats the client never shows.
#include <QByteArray>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

namespace quorvane::ui {

inline constexpr const char* bundled_images_id = "bundled";

//! A PNG file's picture, decoded without any image-format plugin; null when it is not a PNG.
QImage decode_png(const QByteArray& bytes);

class BundledImages : public QQuickImageProvider {
public:
    BundledImages();
    //! The picture at `id` under the module's resources, covering `requested_size` when one is
    //! asked for (as `served_size` decides); null for a path outside them or a file that is no PNG.
    QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;
};

}  // namespace quorvane::ui
