// The PNG scaler against Pillow's three-lobe Lanczos (tests/app/make-scaled-pictures made the
// expected pictures), for each colour type the decoder turns into RGBA.
#include "ui/images/png_reader.hpp"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <string>
#include <vector>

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

// A grey RGBA picture written by libpng itself, so that it may be interlaced (Qt writes no
// interlaced files). Empty when libpng fails.
QByteArray grey_png(png_uint_32 width, png_uint_32 height, bool interlaced) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const std::vector<png_byte> row(std::size_t{width} * 4, 0x80);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), qsizetype(n));
        },
        nullptr);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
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
        const QImage got = quorvane::ui::decode_png_scaled(picture_file(c.source), c.width, c.height);
        const QImage want = QImage::fromData(picture_file(c.expected)).convertToFormat(QImage::Format_RGBA8888);
        ASSERT_FALSE(want.isNull()) << c.expected;
        ASSERT_EQ(got.size(), QSize(c.width, c.height)) << c.source;
        EXPECT_EQ(got.format(), QImage::Format_RGBA8888) << c.source;
        // Pillow rounds to 8 bits between its two passes, this scaler does not.
        EXPECT_LE(largest_difference(got, want), 3) << c.source;
    }
    // The interlaced file holds the same picture: the same pixels come out.
    EXPECT_EQ(quorvane::ui::decode_png_scaled(picture_file("interlaced.png"), 32, 24),
              quorvane::ui::decode_png_scaled(picture_file("rgb.png"), 32, 24));
}

TEST(ScaledPng, TransparentPixelsLendNoColourAndAFlatPictureStaysFlat) {
    const QImage half = quorvane::ui::decode_png_scaled(picture_file("alpha.png"), 32, 32);
    ASSERT_FALSE(half.isNull());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (half.pixelColor(x, y).alpha() > 0) {
                EXPECT_LE(half.pixelColor(x, y).red(), 21) << x << "," << y;  // the blue's own red is 20
            }

    QImage flat(1254, 1254, QImage::Format_RGB32);
    flat.fill(QColor(0x30, 0x72, 0x52));
    const QImage scaled = quorvane::ui::decode_png_scaled(png_of(flat), 32, 32);
    ASSERT_EQ(scaled.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(scaled.pixelColor(x, y), QColor(0x30, 0x72, 0x52, 0xFF)) << x << "," << y;
}

TEST(ScaledPng, WhatCannotBeReadGivesNoPicture) {
    const QByteArray whole = picture_file("rgb.png");
    ASSERT_FALSE(whole.isEmpty());
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a png"), whole.left(whole.size() / 2), whole.left(40)})
        EXPECT_TRUE(quorvane::ui::decode_png_scaled(bytes, 32, 32).isNull()) << bytes.size();
    EXPECT_TRUE(quorvane::ui::decode_png_scaled(whole, 0, 32).isNull());
}

// The limits the program ships with: 16,384 pixels a side, and an interlaced picture (held whole
// while its passes arrive) up to 64 MB of RGBA.
TEST(ScaledPng, PicturesBeyondTheLimitsAreRefused) {
    const QImage widest = quorvane::ui::decode_png_scaled(grey_png(16384, 1, false), 32, 1);
    ASSERT_EQ(widest.size(), QSize(32, 1));
    EXPECT_EQ(widest.pixelColor(0, 0), QColor(0x80, 0x80, 0x80, 0x80));
    EXPECT_TRUE(quorvane::ui::decode_png_scaled(grey_png(16385, 1, false), 32, 1).isNull());
    EXPECT_TRUE(quorvane::ui::decode_png_scaled(grey_png(1, 16385, false), 1, 32).isNull());

    // 4,096 x 4,097 pixels of four bytes are just over 64 MB; not interlaced, the same picture
    // is read a row at a time.
    const QByteArray over = grey_png(4096, 4097, true);
    ASSERT_FALSE(over.isEmpty());
    EXPECT_TRUE(quorvane::ui::decode_png_scaled(over, 32, 32).isNull());
    EXPECT_EQ(quorvane::ui::decode_png_scaled(grey_png(4096, 4097, false), 32, 32).size(), QSize(32, 32));
}
