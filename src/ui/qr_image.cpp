/*
 * Encodes a text with libqrencode, then paints the symbol's dark modules as square blocks on a
 * white greyscale image, which becomes RGBA only at the end.
 */
#include "ui/qr_image.hpp"

#include <cerrno>
#include <cstring>
#include <memory>

#include <qrencode.h>

namespace quorvane::ui {

namespace {
constexpr int pixels_per_module = 8;
constexpr int quiet_zone_modules = 4;
}  // namespace

std::expected<QImage, std::string> render_qr_image(std::string_view text) {
    if (text.empty()) return std::unexpected("empty invite payload");
    // The encoder needs a zero-terminated string, which a string_view does not promise.
    const std::string data(text);
    // Cleared so that an older error is not reported as the encoder's; a failure that leaves it 0
    // reads as EINVAL.
    errno = 0;
    // 8-bit mode, case kept: the same symbol as the qrencode tool draws for the text.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString(data.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                          &QRcode_free);
    if (!code) return std::unexpected(std::string(std::strerror(errno != 0 ? errno : EINVAL)));

    // The margin counts on both sides: 21 modules become 29, or 232 pixels.
    const int modules = code->width + 2 * quiet_zone_modules;
    const int side = modules * pixels_per_module;
    QImage grey(side, side, QImage::Format_Grayscale8);
    if (grey.isNull() || grey.width() == 0) return std::unexpected("QR render produced an empty image");
    grey.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if ((code->data[y * code->width + x] & 1) == 0) continue;  // bit 0: a dark module
            const int px = (x + quiet_zone_modules) * pixels_per_module;
            const int py = (y + quiet_zone_modules) * pixels_per_module;
            for (int dy = 0; dy < pixels_per_module; ++dy) {
                // Grayscale8 has one byte per pixel, so px is a byte offset: module (0, 0)
                // blackens columns 32 to 39.
                std::memset(grey.scanLine(py + dy) + px, 0, pixels_per_module);
            }
        }
    }
    return grey.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace quorvane::ui
