#include "ui/images/bundled_images.hpp"

#include <QResource>

#include "ui/images/image_provider.hpp"
#include "ui/images/png_reader.hpp"

namespace quorvane::ui {

namespace {

// The file's bytes where the program carries them, not a copy: a request reads both copies'
// headers to choose one.
QByteArray module_file(const QString& path) {
    const QResource file(QStringLiteral(":/qt/qml/Quorvane/") + path);
    if (!file.isValid() || file.data() == nullptr) return {};
    if (file.compressionAlgorithm() != QResource::NoCompression) return file.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
}

}  // namespace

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
