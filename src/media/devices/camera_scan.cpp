/*
 * Looks for a QR code in camera pictures, on the thread that calls it, and reports codes, previews
 * and failures through one sink. Each round reads a picture, tries to decode it and otherwise
 * sends it on as a JPEG preview. The scan ends with the first code, after too many failed reads in
 * a row, when the sink refuses a preview, or when `stop` is set.
 */
#include "media/devices/camera_scan.hpp"

#include <thread>

#include <QBuffer>
#include <QImageWriter>

// ZXing 1.4 gives texts as UTF-8 only with this set.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace quorvane::media {

std::optional<std::string> read_qr_code(const QImage& picture) {
    if (picture.isNull()) return std::nullopt;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The view only points at the pixels, so `grey` must live until decoding is done. The row
    // length is passed because QImage pads rows to four bytes: 641 grey pixels take 644.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    // The grids in the order found; the first that decodes gives the text.
    for (const auto& found : ZXing::ReadBarcodes(view, hints)) {
        if (found.isValid()) return found.text();
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> encode_jpeg(const QImage& picture, int quality) {
    if (picture.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(picture)) return std::nullopt;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void camera_thread(FrameSource& source, const platform::ScanSink& sink, const std::atomic<bool>& stop,
                   ScanTiming timing) {
    auto opened = source.open(0);
    if (!opened) {
        sink(platform::ScanFailure{platform::ScanFailure::Kind::NoCamera, opened.error()});
        return;
    }
    CameraStream& stream = **opened;
    if (auto started = stream.start(); !started) {
        sink(platform::ScanFailure{platform::ScanFailure::Kind::NotStarted, started.error()});
        // Leaves without `stop()`, which is called only on a stream that has started.
        return;
    }
    int failures = 0;
    while (!stop.load()) {
        const auto began = std::chrono::steady_clock::now();
        auto picture = stream.read_rgb();
        // An empty picture becomes an error here, so it counts towards the failure limit like a
        // failed read.
        if (picture && picture->isNull()) picture = std::unexpected(std::string("the camera gave an empty picture"));
        if (!picture) {
            if (++failures >= max_failed_camera_reads) {
                sink(platform::ScanFailure{platform::ScanFailure::Kind::ReadFailed, picture.error()});
                break;
            }
        } else {
            // Decoding comes before the preview, so the picture that holds the code is not sent as
            // one.
            if (auto code = read_qr_code(*picture)) {
                sink(platform::ScanCode{std::move(*code)});  // a closed receiver changes nothing now
                break;
            }
            // A picture that cannot be encoded is skipped; nobody left to see previews ends the scan.
            if (auto jpeg = encode_jpeg(*picture, scan_preview_quality); jpeg && !sink(platform::ScanPreview{std::move(*jpeg)}))
                break;
            // One good picture clears the count, so scattered failures never add up to the limit.
            failures = 0;
        }
        const auto spent = std::chrono::steady_clock::now() - began;
        // The period includes the work: with 100 ms and 30 ms spent it sleeps 70, and a slower
        // round does not sleep. `stop` is seen only after this sleep.
        if (spent < timing.period) std::this_thread::sleep_for(timing.period - spent);
    }
    stream.stop();
}

}  // namespace quorvane::media
