// What a captured picture goes through: the pointer dot, the scaling to 1280 wide, the JPEG of
// quality 55 and the viewer's decode with its limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "media/screenshare/frame_shape.hpp"
#include "media/screenshare/jpeg_codec.hpp"

namespace q = quorvane;
using q::media::RgbaImage;

namespace {

// Widening to size_t before multiplying keeps the pixel count from wrapping at 32 bits. Pixels are
// four bytes, rows follow each other without padding, and alpha is opaque.
RgbaImage filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 3> rgb) {
    RgbaImage image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        image.rgba[i * 4] = rgb[0], image.rgba[i * 4 + 1] = rgb[1], image.rgba[i * 4 + 2] = rgb[2], image.rgba[i * 4 + 3] = 255;
    }
    return image;
}

// The offset is in pixels, row by row, times four bytes; alpha is left out of the result. There is
// no bounds check, so x and y must lie inside the picture.
std::array<std::uint8_t, 3> at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const auto* p = image.rgba.data() + (std::size_t(y) * image.width + x) * 4;
    return {p[0], p[1], p[2]};
}

// Four quadrants of clearly different colours: survives scaling and JPEG, tells a flipped or
// shifted picture apart.
RgbaImage quadrants(std::uint32_t w, std::uint32_t h) {
    RgbaImage image = filled(w, h, {0, 0, 0});
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            auto* p = image.rgba.data() + (std::size_t(y) * w + x) * 4;
            // Red depends only on the side and green only on the height, so a flip along either
            // axis changes one of them. Blue is 40 on the diagonal from top left to bottom right
            // and 210 on the other. Top left is thus 20, 30, 40 and bottom right 230, 200, 40.
            // Alpha keeps the 255 set by filled.
            const bool right = x >= w / 2, lower = y >= h / 2;
            p[0] = right ? 230 : 20;
            p[1] = lower ? 200 : 30;
            p[2] = right == lower ? 40 : 210;
        }
    return image;
}

// Expects three consecutive colour bytes at p. The tolerance is inclusive and applies to each
// channel by itself; 0 asks for equality.
bool near(const std::uint8_t* p, std::array<int, 3> want, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - want[c]) > tolerance) return false;
    return true;
}

}  // namespace

TEST(FrameShape, ThePointerIsAYellowDotInADarkRingCutAtThePicturesEdge) {
    // The points pin squared distances from the centre: 16 is still yellow, 25 and 49 are ring, 50
    // and 64 are outside.
    constexpr std::array<std::uint8_t, 3> yellow{255, 221, 0}, ring{20, 20, 20}, blue{0, 0, 200};
    RgbaImage image = filled(40, 30, blue);
    q::media::paint_pointer(image, 20, 15);
    EXPECT_EQ(at(image, 20, 15), yellow);
    EXPECT_EQ(at(image, 24, 15), yellow) << "distance 4";
    EXPECT_EQ(at(image, 25, 15), ring) << "distance 5";
    EXPECT_EQ(at(image, 27, 15), ring) << "distance 7";
    EXPECT_EQ(at(image, 28, 15), blue) << "distance 8";
    EXPECT_EQ(at(image, 25, 20), blue) << "5² + 5² > 49";
    // Near a corner only the part on the picture is painted; a pointer far off paints nothing.
    RgbaImage corner = filled(10, 10, blue);
    // The centre is off the picture, so its coordinates must stay signed. Pixel (0, 0) is 9 + 9 =
    // 18 away squared and yellow, (3, 0) is 36 + 9 = 45 and ring, (5, 5) is 128 and untouched.
    q::media::paint_pointer(corner, -3, -3);
    EXPECT_EQ(at(corner, 0, 0), yellow);
    EXPECT_EQ(at(corner, 3, 0), ring);
    EXPECT_EQ(at(corner, 5, 5), blue);
    // The whole buffer is compared, so a stray write at any pixel shows up.
    RgbaImage away = filled(10, 10, blue);
    q::media::paint_pointer(away, -100, 5000);
    EXPECT_EQ(away.rgba, filled(10, 10, blue).rgba);
}

TEST(FrameShape, OnlyPicturesWiderThan1280AreScaled) {
    using Size = std::pair<std::uint32_t, std::uint32_t>;
    // The height follows the width's ratio and is cut to a whole number: 1000 * 1280 / 1281 is
    // 999.2, giving 999. For 3000 × 1 the same sum gives 0.43, which is raised to 1. Height alone
    // does not cause scaling, as 1280 × 1024 shows.
    EXPECT_EQ(q::media::share_size(2560, 1440), Size(1280, 720));
    EXPECT_EQ(q::media::share_size(1280, 1024), Size(1280, 1024));
    EXPECT_EQ(q::media::share_size(1920, 1080), Size(1280, 720));
    EXPECT_EQ(q::media::share_size(3000, 1), Size(1280, 1)) << "at least one row";
    EXPECT_EQ(q::media::share_size(1281, 1000), Size(1280, 999));

    const RgbaImage big = quadrants(2560, 1440);
    const auto rgb = q::media::scaled_rgb(big, 1280, 720);
    ASSERT_EQ(rgb.size(), 1280u * 720 * 3);
    // The result has three bytes per pixel, no alpha, and rows of 1280 without padding.
    auto px = [&](std::uint32_t x, std::uint32_t y) { return rgb.data() + (std::size_t(y) * 1280 + x) * 3; };
    // These points are far from the seams, where the filter sees a single colour, so no tolerance
    // is needed.
    EXPECT_TRUE(near(px(10, 10), {20, 30, 40}, 0));
    EXPECT_TRUE(near(px(1270, 10), {230, 30, 210}, 0));
    EXPECT_TRUE(near(px(10, 710), {20, 200, 210}, 0));
    EXPECT_TRUE(near(px(1270, 710), {230, 200, 40}, 0));
    // At the seam the filter blends the two sides.
    const auto* seam = px(639, 10);
    // The bounds are the red values of the two sides. Any blend fits between them, but not an
    // overshoot.
    EXPECT_GE(seam[0], 20);
    EXPECT_LE(seam[0], 230);
}

TEST(JpegCodec, AFrameRoundTripsCloseToItsPixels) {
    const RgbaImage picture = quadrants(320, 200);
    // The size stays the same here; the call turns RGBA into the packed RGB that the encoder
    // takes.
    const auto rgb = q::media::scaled_rgb(picture, 320, 200);
    const auto jpeg = q::media::encode_jpeg(rgb, 320, 200);
    ASSERT_TRUE(jpeg) << jpeg.error();
    ASSERT_GE(jpeg->size(), 4u);
    // FF D8 is the marker that starts a JPEG stream.
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    const auto image = q::media::decode_jpeg(*jpeg);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 320u);
    EXPECT_EQ(image->height, 200u);
    ASSERT_EQ(image->rgb.size(), 320u * 200 * 3);
    auto px = [&](std::uint32_t x, std::uint32_t y) { return image->rgb.data() + (std::size_t(y) * 320 + x) * 3; };
    // The points lie well inside their quadrants, away from the edges at x = 160 and y = 100,
    // where JPEG's ringing is strongest. The tolerance covers the remaining loss.
    EXPECT_TRUE(near(px(40, 40), {20, 30, 40}, 24));
    EXPECT_TRUE(near(px(280, 40), {230, 30, 210}, 24));
    EXPECT_TRUE(near(px(40, 160), {20, 200, 210}, 24));
    EXPECT_TRUE(near(px(280, 160), {230, 200, 40}, 24));
    // Quality 55 keeps a 1280-wide flat picture small; a lower quality makes it smaller still.
    const auto wide = q::media::scaled_rgb(quadrants(1280, 720), 1280, 720);
    const auto at55 = q::media::encode_jpeg(wide, 1280, 720);
    const auto at95 = q::media::encode_jpeg(wide, 1280, 720, 95);
    ASSERT_TRUE(at55 && at95);
    EXPECT_LT(at55->size(), at95->size());
}

TEST(JpegCodec, TheDecodeRefusesWhatIsNoFrameOrTooLarge) {
    const auto rgb = q::media::scaled_rgb(quadrants(64, 48), 64, 48);
    const auto jpeg = *q::media::encode_jpeg(rgb, 64, 48);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        q::media::DecodeLimits limits;
        bool decodes;
    };
    // The last 40 bytes hold the end marker and the tail of the pixel data, so the header stays
    // whole and the size is known. Twenty bytes, in contrast, cannot even hold one quantisation
    // table.
    std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.end() - 40);
    std::vector<std::uint8_t> header_only(jpeg.begin(), jpeg.begin() + 20);
    // The picture is 64 × 48, so each refusing limit is one below it: 63, 47 and 3071 pixels. The
    // last case sets all three to the exact size, which shows that the limits are inclusive. A
    // limit left out keeps its default.
    const std::vector<Case> cases{
        {"the frame", jpeg, {}, true},
        {"nothing", {}, {}, false},
        {"no JPEG", {1, 2, 3, 4, 5}, {}, false},
        {"a start marker only", {0xFF, 0xD8}, {}, false},
        {"cut short in its header", header_only, {}, false},
        {"cut short in its data: the rest is grey", truncated, {}, true},
        {"wider than allowed", jpeg, {.max_width = 63}, false},
        {"higher than allowed", jpeg, {.max_height = 47}, false},
        {"more pixels than allowed", jpeg, {.max_pixels = 64 * 48 - 1}, false},
        {"at every limit", jpeg, {.max_width = 64, .max_height = 48, .max_pixels = 64 * 48}, true},
    };
    for (const auto& k : cases) {
        const auto image = q::media::decode_jpeg(k.bytes, k.limits);
        // The error is read only when there is no image, since a successful result holds none.
        EXPECT_EQ(image.has_value(), k.decodes) << k.what << ": " << (image ? "" : image.error());
    }
    // A header that claims 60000 × 60000 is refused before anything is allocated for it.
    std::vector<std::uint8_t> huge = jpeg;
    // Writing the bound as i + 8 keeps the last write inside the vector and cannot wrap for a
    // short one.
    for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
            // Both fields are big-endian and 0xEA60 is 60000. As RGB that picture would take 10.8
            // GB.
            huge[i + 5] = 0xEA, huge[i + 6] = 0x60, huge[i + 7] = 0xEA, huge[i + 8] = 0x60;
            break;
        }
    }
    const auto refused = q::media::decode_jpeg(huge);
    ASSERT_FALSE(refused);
    // The text is checked because the data is also far too short for the claimed size, and a
    // refusal for that reason would prove nothing about the limits.
    EXPECT_NE(refused.error().find("beyond the limits"), std::string::npos) << refused.error();
}
