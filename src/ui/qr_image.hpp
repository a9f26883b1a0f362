#pragma once
// The invite QR code as an image for the server settings' invites page.
#include <expected>
#include <string>
#include <string_view>

#include <QImage>

namespace quorvane::ui {

//! Error-correction level M, 8 × 8 pixels per module, a quiet zone of 4 modules, dark modules
//! black and light ones white, as 8-bit RGBA. Fails on an empty text, with the encoder's error
//! text, or when the image comes out empty.
std::expected<QImage, std::string> render_qr_image(std::string_view text);

}  // namespace quorvane::ui
