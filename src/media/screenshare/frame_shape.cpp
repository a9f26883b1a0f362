/*
 * Prepares a captured RGBA picture for encoding. The pointer is painted straight into the caller's
 * picture, a target size is worked out, and the pixels are then resampled into a new packed RGB
 * buffer. Painting has to come before scaling, because the scaled copy is a separate buffer and
 * the dot should shrink with the rest of the picture.
 */
#include "media/screenshare/frame_shape.hpp"

#include <algorithm>
#include <cmath>

namespace quorvane::media {

void paint_pointer(RgbaImage& image, std::int64_t px, std::int64_t py) {
    for (int dy = -7; dy <= 7; ++dy) {
        for (int dx = -7; dx <= 7; ++dx) {
            const int d2 = dx * dx + dy * dy;
            // Distances stay squared, so no root is needed: 49 is the outer radius of 7, and 25
            // below is where the dot gives way to the ring. The offset (3, 4) gives 25 and is
            // already ring.
            if (d2 > 49) continue;
            const std::int64_t x = px + dx, y = py + dy;
            // Tested per pixel, so a pointer near an edge is painted in part and one far outside
            // paints nothing.
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            std::uint8_t* p = image.rgba.data() + (std::size_t(y) * image.width + std::size_t(x)) * 4;
            if (d2 < 25) {
                p[0] = 255, p[1] = 221, p[2] = 0;
            } else {
                p[0] = 20, p[1] = 20, p[2] = 20;
            }
            p[3] = 255;
        }
    }
}

std::pair<std::uint32_t, std::uint32_t> share_size(std::uint32_t width, std::uint32_t height) {
    if (width <= share_max_width) return {width, height};
    // 1920×1080 becomes 1280×720. A very flat picture such as 5120×1 would round to height 0, so
    // the result is raised to 1.
    const double h = std::round(double(share_max_width) / width * height);
    return {share_max_width, static_cast<std::uint32_t>(std::max(1.0, h))};
}

std::vector<std::uint8_t> scaled_rgb(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> out(std::size_t(width) * height * 3);
    if (image.width == 0 || image.height == 0) return out;
    const std::size_t in_stride = std::size_t(image.width) * 4;
    if (width == image.width && height == image.height) {
        for (std::size_t i = 0, n = std::size_t(width) * height; i < n; ++i)
            std::copy_n(image.rgba.data() + i * 4, 3, out.data() + i * 3);
        return out;
    }
    // Pixel centres map onto pixel centres; each output pixel blends its four nearest inputs.
    const double sx = double(image.width) / width, sy = double(image.height) / height;
    std::vector<std::uint32_t> x0(width), x1(width);
    std::vector<std::uint16_t> fx(width);
    for (std::uint32_t x = 0; x < width; ++x) {
        // Clamping keeps border pixels inside the input. When 2 pixels widen to 4, output 0 maps
        // to -0.25 and is held at 0, and output 3 maps to 1.25 and is held at 1.
        const double src = std::clamp((x + 0.5) * sx - 0.5, 0.0, double(image.width - 1));
        x0[x] = static_cast<std::uint32_t>(src);
        x1[x] = std::min(x0[x] + 1, image.width - 1);
        // The weight of the right-hand neighbour in 256ths, from 0 to 255; a source position of
        // 2.75 gives 192.
        fx[x] = static_cast<std::uint16_t>((src - x0[x]) * 256.0);
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        const double src = std::clamp((y + 0.5) * sy - 0.5, 0.0, double(image.height - 1));
        const auto y0 = static_cast<std::uint32_t>(src);
        const std::uint32_t y1 = std::min(y0 + 1, image.height - 1);
        const auto fy = static_cast<std::uint32_t>((src - y0) * 256.0);
        const std::uint8_t* top = image.rgba.data() + y0 * in_stride;
        const std::uint8_t* bottom = image.rgba.data() + y1 * in_stride;
        std::uint8_t* row = out.data() + std::size_t(y) * width * 3;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t a = x0[x] * 4, b = x1[x] * 4, f = fx[x];
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t t = top[a + c] * (256 - f) + top[b + c] * f;
                const std::uint32_t u = bottom[a + c] * (256 - f) + bottom[b + c] * f;
                // The two weightings multiply the sum by 256 × 256, which the shift by 16 takes
                // out again, and adding half of that first rounds to nearest. The largest sum, 255
                // × 65536 + 32768, fits in 32 bits.
                row[x * 3 + c] = static_cast<std::uint8_t>((t * (256 - fy) + u * fy + (1u << 15)) >> 16);
            }
        }
    }
    return out;
}

}  // namespace quorvane::media
