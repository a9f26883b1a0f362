#pragma once
// The client's own pictures (the sign-in banner) reach QML as "image://bundled/<path>", <path>
// being the file's place in the QML module's resources. They are PNG files decoded by the
// client's own reader (png_reader.hpp): Qt's reader first reads the description of every
// image-format plugin installed (and an Image given a resource URL loads them all), milliseconds
// at start-up for formats never shown.
// A picture may come in two files, "<name>.png" and "<name>@2x.png" at twice its size: the
// smaller one is read whenever it covers the size asked for.
#include <QByteArray>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include <future>
#include <map>

namespace quorvane::ui {

inline constexpr const char* bundled_images_id = "bundled";

class BundledImages : public QQuickImageProvider {
public:
    BundledImages();
    //! Starts decoding the file at `path` under the module's resources on a thread of its own;
    //! the first request served from that file takes the picture from it, waiting for the rest.
    //! For a picture the first screen shows, decoded while the UI thread loads the screen.
    void prepare(const QString& path);
    //! The picture at `id` under the module's resources, covering `requested_size` when one is
    //! asked for (as `served_size` decides), its full size reported in `size`; null for a path
    //! outside them or a file that is no PNG.
    QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;

private:
    // Decodes begun by `prepare`, by file, each taken by its first request. Requests and
    // preparations come from the UI thread alone, as the provider serves synchronous images.
    std::map<QString, std::future<QImage>> prepared_;
};

}  // namespace quorvane::ui
