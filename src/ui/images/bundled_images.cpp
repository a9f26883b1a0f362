#include "ui/images/bundled_images.hpp"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "ui/images/image_provider.hpp"

namespace quorvane::ui {

QImage decode_png(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    // A reader left to guess would ask every image-format plugin, loading each, whether it reads
    // "png"; with the guess off it goes straight to the built-in decoder.
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

BundledImages::BundledImages() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage BundledImages::requestImage(const QString& id, QSize* size, const QSize& requested_size) {
    QImage image;
    // Only files of the module itself: no way up and out of it.
    if (!id.isEmpty() && !id.contains(QStringLiteral(".."))) {
        QFile file(QStringLiteral(":/qt/qml/Quorvane/") + id);
        if (file.open(QIODevice::ReadOnly)) image = decode_png(file.readAll());
    }
    if (size != nullptr) *size = image.size();
    if (const QSize served = served_size(image.size(), {}, requested_size); served.isValid()) {
        image = image.scaled(served, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

}  // namespace quorvane::ui
