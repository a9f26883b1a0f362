// The invite QR image against the qrencode tool's drawing of the same text at the same settings.
#include "ui/qr_image.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "util/private_home.hpp"

namespace {

QImage reference(const std::string& text, const std::filesystem::path& dir) {
    const auto png = dir / "reference.png";
    // The texts below are plain ASCII without quotes, so the shell line stays literal.
    const std::string command = "qrencode -l M -s 8 -m 4 -o '" + png.string() + "' '" + text + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    QImage image(QString::fromStdString(png.string()));
    return image.convertToFormat(QImage::Format_RGBA8888);
}

TEST(QrImage, MatchesTheQrencodeToolPixelForPixel) {
    TempDir dir;
    for (const std::string text : {"https://quorvane.example/invite/AbC123", "x", "ozmira://join/server-slug-2024"}) {
        auto image = quorvane::ui::render_qr_image(text);
        ASSERT_TRUE(image) << image.error();
        const QImage expected = reference(text, dir.path());
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(image->format(), QImage::Format_RGBA8888);
        EXPECT_EQ(image->size(), expected.size()) << text;
        EXPECT_TRUE(*image == expected) << text;
        // A square of (modules + 8) × 8 pixels.
        EXPECT_EQ(image->width(), image->height());
        EXPECT_EQ(image->width() % 8, 0);
    }
}

TEST(QrImage, AnEmptyTextIsRefused) {
    auto image = quorvane::ui::render_qr_image("");
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error(), "empty invite payload");
}

}  // namespace
