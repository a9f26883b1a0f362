#include "ui/images/png_reader.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace quorvane::ui {
namespace {

constexpr double lobes = 3.0;
constexpr int channels = 4;  // RGBA after the decoder's transformations
constexpr png_uint_32 max_side = 16384;
constexpr std::size_t max_interlaced_bytes = std::size_t{64} << 20;

// Four channels at once: the filter's inner loop is one multiply-add of a vector per tap.
using Pixel = float __attribute__((vector_size(channels * sizeof(float))));

double lanczos(double x) {
    if (x == 0.0) return 1.0;
    if (x <= -lobes || x >= lobes) return 0.0;
    const double px = std::numbers::pi * x;
    return lobes * std::sin(px) * std::sin(px / lobes) / (px * px);
}

// The source pixels that one target pixel reads along one axis, from `first` on, with weights
// that sum to one.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// Each target pixel's window is centred on its own centre in source coordinates and widened by
// the scale when shrinking, so every source pixel counts.
std::vector<Taps> taps_for(int source, int target) {
    const double scale = static_cast<double>(source) / target;
    const double filter_scale = std::max(scale, 1.0);
    const double support = lobes * filter_scale;
    std::vector<Taps> out(static_cast<std::size_t>(target));
    std::vector<double> raw;
    for (int i = 0; i < target; ++i) {
        const double centre = (i + 0.5) * scale;
        const int first = std::max(static_cast<int>(std::floor(centre - support + 0.5)), 0);
        const int end = std::min(static_cast<int>(std::floor(centre + support + 0.5)), source);
        raw.clear();
        double total = 0.0;
        for (int s = first; s < end; ++s) {
            raw.push_back(lanczos((s - centre + 0.5) / filter_scale));
            total += raw.back();
        }
        auto& taps = out[static_cast<std::size_t>(i)];
        taps.first = first;
        for (double w : raw) taps.weights.push_back(static_cast<float>(total != 0.0 ? w / total : 0.0));
    }
    return out;
}

struct Source {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
};

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->offset) png_error(png, "the picture ends early");
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

bool is_png(const QByteArray& bytes) {
    return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

struct Layout {
    int width = 0;
    int height = 0;
    int passes = 1;
    std::size_t stride = 0;  // bytes of one decoded row
    bool alpha = false;      // the file has transparency
};

// Reads the header and sets the decoder to give every colour type as 8-bit RGBA (or BGRA, Qt's
// 32-bit layout in memory): palettes and low bit depths expanded, transparency chunks to alpha,
// grey to RGB, 16 bits to 8, an opaque alpha where there is none. libpng jumps out of here on
// any fault of the file.
Layout read_layout(png_structp png, png_infop info, Source* source, bool bgra) {
    png_set_read_fn(png, source, read_bytes);
    // Larger pictures are refused rather than decoded: an interlaced one is held whole.
    png_set_user_limits(png, max_side, max_side);
    png_read_info(png, info);
    Layout layout;
    layout.width = static_cast<int>(png_get_image_width(png, info));
    layout.height = static_cast<int>(png_get_image_height(png, info));
    layout.alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    if (bgra) png_set_bgr(png);
    layout.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    layout.stride = static_cast<std::size_t>(layout.width) * channels;
    if (png_get_rowbytes(png, info) != layout.stride) png_error(png, "unexpected row layout");
    return layout;
}

// libpng's reading state, freed on every way out.
struct Reader {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
    bool ok() const { return info != nullptr; }
};

// Everything the decoding needs, made before the decoder may jump back on an error, so that no
// object is skipped over.
struct Work {
    Source source;
    int width = 0;
    int height = 0;
    std::vector<Taps> columns;
    std::vector<Taps> rows;
    std::vector<std::uint8_t> row;     // one decoded row, or the whole picture when interlaced
    std::vector<Pixel> premultiplied;  // one row, premultiplied
    std::vector<Pixel> filtered;       // one row filtered to the target width
    std::vector<Pixel> sums;           // the target picture, premultiplied
};

void add_row(Work& w, const std::uint8_t* pixels, int y, int source_width) {
    for (int x = 0; x < source_width; ++x) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(x) * channels;
        const float alpha = p[3] / 255.0f;
        w.premultiplied[static_cast<std::size_t>(x)] = Pixel{p[0] * alpha, p[1] * alpha, p[2] * alpha, float(p[3])};
    }
    const Pixel lowest{0, 0, 0, 0};
    const Pixel highest{255, 255, 255, 255};
    for (int tx = 0; tx < w.width; ++tx) {
        const auto& taps = w.columns[static_cast<std::size_t>(tx)];
        // Four sums side by side: each add waits on none of the other three.
        Pixel a{}, b{}, c{}, d{};
        const Pixel* q = &w.premultiplied[static_cast<std::size_t>(taps.first)];
        const float* weight = taps.weights.data();
        const std::size_t n = taps.weights.size();
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            a += weight[i] * q[i];
            b += weight[i + 1] * q[i + 1];
            c += weight[i + 2] * q[i + 2];
            d += weight[i + 3] * q[i + 3];
        }
        for (; i < n; ++i) a += weight[i] * q[i];
        Pixel sum = (a + b) + (c + d);
        // The lobes overshoot at hard edges; what no pixel can hold is cut off between the two
        // passes, as a picture of bytes would be between them, so the ringing does not add up.
        sum = sum < lowest ? lowest : sum;
        w.filtered[static_cast<std::size_t>(tx)] = sum > highest ? highest : sum;
    }
    for (int ty = 0; ty < w.height; ++ty) {
        const auto& taps = w.rows[static_cast<std::size_t>(ty)];
        const int at = y - taps.first;
        if (at < 0 || at >= static_cast<int>(taps.weights.size())) continue;
        const float weight = taps.weights[static_cast<std::size_t>(at)];
        Pixel* s = &w.sums[static_cast<std::size_t>(ty) * w.width];
        for (const Pixel& f : w.filtered) *s++ += weight * f;
    }
}

// Decodes and filters every row; libpng jumps out of here on any fault of the file.
void filter_rows(png_structp png, png_infop info, Work& w) {
    const Layout layout = read_layout(png, info, &w.source, false);
    const int source_width = layout.width;
    const int source_height = layout.height;
    const int passes = layout.passes;
    const std::size_t stride = layout.stride;

    w.columns = taps_for(source_width, w.width);
    w.rows = taps_for(source_height, w.height);
    w.premultiplied.assign(static_cast<std::size_t>(source_width), Pixel{});
    w.filtered.assign(static_cast<std::size_t>(w.width), Pixel{});
    w.sums.assign(static_cast<std::size_t>(w.width) * w.height, Pixel{});
    if (passes == 1) {
        w.row.assign(stride, 0);
        for (int y = 0; y < source_height; ++y) {
            png_read_row(png, w.row.data(), nullptr);
            add_row(w, w.row.data(), y, source_width);
        }
        return;
    }
    // Adam7 gives every row a part in each pass: the passes need the whole picture.
    if (stride * static_cast<std::size_t>(source_height) > max_interlaced_bytes) png_error(png, "interlaced picture too large");
    w.row.assign(stride * static_cast<std::size_t>(source_height), 0);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < source_height; ++y) png_read_row(png, w.row.data() + stride * y, nullptr);
    for (int y = 0; y < source_height; ++y) add_row(w, w.row.data() + stride * y, y, source_width);
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Everything the full-size decoding needs, made before the decoder may jump back on an error.
struct Whole {
    Source source;
    QImage picture;
    std::vector<png_bytep> rows;
};

void read_whole(png_structp png, png_infop info, Whole& w) {
    const Layout layout = read_layout(png, info, &w.source, true);
    // Blue, green, red, alpha in memory is Qt's 32-bit layout; an opaque picture gets alpha 255,
    // which is what RGB32 asks, and is painted without blending.
    w.picture = QImage(layout.width, layout.height, layout.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (w.picture.isNull()) png_error(png, "no memory for the picture");
    for (int y = 0; y < layout.height; ++y) w.rows.push_back(w.picture.scanLine(y));
    png_read_image(png, w.rows.data());
}

}  // namespace

QSize png_size(const QByteArray& bytes) {
    if (!is_png(bytes)) return {};
    Reader reader;
    Source source{reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::size_t>(bytes.size())};
    volatile int width = 0;
    volatile int height = 0;
    if (reader.ok() && setjmp(png_jmpbuf(reader.png)) == 0) {
        png_set_read_fn(reader.png, &source, read_bytes);
        png_set_user_limits(reader.png, max_side, max_side);
        png_read_info(reader.png, reader.info);
        width = static_cast<int>(png_get_image_width(reader.png, reader.info));
        height = static_cast<int>(png_get_image_height(reader.png, reader.info));
    }
    return width > 0 && height > 0 ? QSize(width, height) : QSize();
}

QImage decode_png(const QByteArray& bytes) {
    if (!is_png(bytes)) return {};
    auto work = std::make_unique<Whole>();
    work->source = {reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::size_t>(bytes.size())};
    Reader reader;
    volatile bool read = false;
    if (reader.ok() && setjmp(png_jmpbuf(reader.png)) == 0) {
        read_whole(reader.png, reader.info, *work);
        read = true;
    }
    return read ? std::move(work->picture) : QImage();
}

QImage decode_png_scaled(const QByteArray& bytes, int width, int height) {
    if (width <= 0 || height <= 0 || !is_png(bytes)) return {};
    auto work = std::make_unique<Work>();
    work->source = {reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::size_t>(bytes.size())};
    work->width = width;
    work->height = height;
    {
        Reader reader;
        volatile bool read = false;
        if (reader.ok() && setjmp(png_jmpbuf(reader.png)) == 0) {
            filter_rows(reader.png, reader.info, *work);
            read = true;
        }
        if (!read) return {};
    }

    QImage out(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        auto* line = out.scanLine(y);
        const Pixel* s = &work->sums[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x, ++s, line += channels) {
            const float alpha = (*s)[3];
            // Ringing can leave a sliver of alpha around nothing: no colour to give it.
            if (to_byte(alpha) == 0) {
                std::memset(line, 0, channels);
                continue;
            }
            const float unpremultiply = 255.0f / alpha;
            line[0] = to_byte((*s)[0] * unpremultiply);
            line[1] = to_byte((*s)[1] * unpremultiply);
            line[2] = to_byte((*s)[2] * unpremultiply);
            line[3] = to_byte(alpha);
        }
    }
    return out;
}

}  // namespace quorvane::ui
