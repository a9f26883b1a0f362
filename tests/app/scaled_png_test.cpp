// The PNG scaler against Pillow's three-lobe Lanczos (tests/app/make-scaled-pictures made the
// expected pictures), for each colour type the decoder turns into RGBA.
#include "app/scaled_png.hpp"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

QByteArray picture_file(const std::string& name) {
    QFile file(QStringLiteral(QUORVANE_SCALED_PICTURES "/") + QString::fromStdString(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray png_of(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The largest difference of any channel; colour counts only where the pixel is solid enough for
// its colour to be seen (unpremultiplying a faint pixel magnifies any rounding).
int largest_difference(const QImage& got, const QImage& want) {
    int largest = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QColor g = got.pixelColor(x, y), w = want.pixelColor(x, y);
            largest = std::max(largest, std::abs(g.alpha() - w.alpha()));
            if (w.alpha() < 64) continue;
            for (int d : {g.red() - w.red(), g.green() - w.green(), g.blue() - w.blue()}) largest = std::max(largest, std::abs(d));
        }
    return largest;
}

}  // namespace

TEST(ScaledPng, MatchesPillowsLanczosForEveryColourType) {
    struct Case {
        const char* source;
        const char* expected;
        int width, height;
    };
    // RGB shrunk by 9.4 and 8.3; a 10 x 7 picture enlarged; grey, a palette with a transparent
    // entry, RGBA with transparent red beside opaque blue; Adam7 interlacing.
    for (const auto& c : {Case{"rgb.png", "rgb_expected.png", 32, 24}, Case{"small.png", "small_expected.png", 32, 32},
                          Case{"grey.png", "grey_expected.png", 32, 24}, Case{"palette.png", "palette_expected.png", 32, 24},
                          Case{"alpha.png", "alpha_expected.png", 32, 32}, Case{"interlaced.png", "rgb_expected.png", 32, 24}}) {
        const QImage got = quorvane::app::decode_png_scaled(picture_file(c.source), c.width, c.height);
        const QImage want = QImage::fromData(picture_file(c.expected)).convertToFormat(QImage::Format_RGBA8888);
        ASSERT_FALSE(want.isNull()) << c.expected;
        ASSERT_EQ(got.size(), QSize(c.width, c.height)) << c.source;
        EXPECT_EQ(got.format(), QImage::Format_RGBA8888) << c.source;
        // Pillow rounds to 8 bits between its two passes, this scaler does not.
        EXPECT_LE(largest_difference(got, want), 3) << c.source;
    }
    // The interlaced file holds the same picture: the same pixels come out.
    EXPECT_EQ(quorvane::app::decode_png_scaled(picture_file("interlaced.png"), 32, 24),
              quorvane::app::decode_png_scaled(picture_file("rgb.png"), 32, 24));
}

TEST(ScaledPng, TransparentPixelsLendNoColourAndAFlatPictureStaysFlat) {
    const QImage half = quorvane::app::decode_png_scaled(picture_file("alpha.png"), 32, 32);
    ASSERT_FALSE(half.isNull());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (half.pixelColor(x, y).alpha() > 0) {
                EXPECT_LE(half.pixelColor(x, y).red(), 21) << x << "," << y;  // the blue's own red is 20
            }

    QImage flat(1254, 1254, QImage::Format_RGB32);
    flat.fill(QColor(0x30, 0x72, 0x52));
    const QImage scaled = quorvane::app::decode_png_scaled(png_of(flat), 32, 32);
    ASSERT_EQ(scaled.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(scaled.pixelColor(x, y), QColor(0x30, 0x72, 0x52, 0xFF)) << x << "," << y;
}

TEST(ScaledPng, WhatCannotBeReadGivesNoPicture) {
    const QByteArray whole = picture_file("rgb.png");
    ASSERT_FALSE(whole.isEmpty());
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a png"), whole.left(whole.size() / 2), whole.left(40)})
        EXPECT_TRUE(quorvane::app::decode_png_scaled(bytes, 32, 32).isNull()) << bytes.size();
    EXPECT_TRUE(quorvane::app::decode_png_scaled(whole, 0, 32).isNull());
}
