#include "ui/images/bundled_images.hpp"

#include <QResource>

#include <png.h>

#include "ui/images/image_provider.hpp"

namespace quorvane::ui {

namespace {

// libpng's reader of a file in memory, freed on every way out.
struct PngRead {
    png_image image{};
    explicit PngRead(const QByteArray& bytes) {
        image.version = PNG_IMAGE_VERSION;
        if (!bytes.isEmpty()) png_image_begin_read_from_memory(&image, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    ~PngRead() { png_image_free(&image); }
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;
    bool ok() const { return PNG_IMAGE_FAILED(image) == 0 && image.width > 0 && image.height > 0; }
};

// The file's bytes where the program carries them, not a copy: a request reads both copies'
// headers to choose one.
QByteArray module_file(const QString& path) {
    const QResource file(QStringLiteral(":/qt/qml/Quorvane/") + path);
    if (!file.isValid() || file.data() == nullptr) return {};
    if (file.compressionAlgorithm() != QResource::NoCompression) return file.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
}

}  // namespace

QSize png_size(const QByteArray& bytes) {
    const PngRead read(bytes);
    return read.ok() ? QSize(static_cast<int>(read.image.width), static_cast<int>(read.image.height)) : QSize();
}

QImage decode_png(const QByteArray& bytes) {
    PngRead read(bytes);
    if (!read.ok()) return {};
    const bool alpha = (read.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Blue, green, red, alpha in memory is Qt's 32-bit layout; an opaque picture gets alpha 255,
    // which is what RGB32 asks, and is painted without blending.
    read.image.format = PNG_FORMAT_BGRA;
    QImage picture(static_cast<int>(read.image.width), static_cast<int>(read.image.height),
                   alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull()) return {};
    if (png_image_finish_read(&read.image, nullptr, picture.bits(), static_cast<png_int_32>(picture.bytesPerLine()), nullptr) == 0)
        return {};
    return picture;
}

BundledImages::BundledImages() : QQuickImageProvider(QQuickImageProvider::Image) {}

void BundledImages::prepare(const QString& path) {
    if (path.contains(QStringLiteral(".."))) return;
    prepared_[path] = std::async(std::launch::async, [bytes = module_file(path)] { return decode_png(bytes); });
}

QImage BundledImages::requestImage(const QString& id, QSize* size, const QSize& requested_size) {
    if (size != nullptr) *size = QSize(0, 0);
    // Only files of the module itself: no way up and out of it.
    if (id.isEmpty() || id.contains(QStringLiteral(".."))) return {};
    QString chosen = id;
    QByteArray bytes = module_file(id);
    QSize full = png_size(bytes);
    QSize served;
    if (id.endsWith(QStringLiteral(".png"))) {
        // The larger copy is the picture; the named file serves any size it covers.
        const QString larger_path = id.chopped(4) + QStringLiteral("@2x.png");
        QByteArray larger = module_file(larger_path);
        if (const QSize larger_size = png_size(larger); larger_size.isValid() && full.isValid()) {
            served = served_size(larger_size, {}, requested_size);
            const QSize wanted = served.isValid() ? served : larger_size;
            if (wanted.width() > full.width() || wanted.height() > full.height()) {
                bytes = std::move(larger);
                chosen = larger_path;
            }
            full = larger_size;
        } else {
            served = served_size(full, {}, requested_size);
        }
    }
    QImage image;
    if (auto ready = prepared_.extract(chosen); !ready.empty()) image = ready.mapped().get();
    else image = decode_png(bytes);
    if (image.isNull()) return {};
    if (size != nullptr) *size = full;
    if (served.isValid() && served != image.size()) image = image.scaled(served, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace quorvane::ui
