/*
 * Converts between raw device bytes and f32 samples. Input goes by the block: input_block_to_f32
 * gets the width from sample_bytes, then reads and scales sample by sample. Output goes one sample
 * at a time through write_output_sample, which limits the integer formats to their range while F32
 * and F64 pass unclamped. sample_bytes decides which formats are supported, so a new one needs a
 * case there and in both switches.
 */
#include "media/audio/sample_formats.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvane::media {

using platform::SampleFormat;

namespace {

// Device blocks are plain bytes that may not be aligned for T, so the value is copied out; reading
// through a cast pointer would be undefined.
template <class T>
T read_at(const std::byte* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

template <class T>
void write_at(std::byte* at, T v) {
    std::memcpy(at, &v, sizeof v);
}

//! −1…1, with NaN taken as silence.
float clamp_unit(float s) { return std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f); }

}  // namespace

float i16_to_f32(std::int16_t x) { return static_cast<float>(x) / 32767.0f; }
float i32_to_f32(std::int32_t x) { return static_cast<float>(x) * 0x1p-31f; }
float u16_to_f32(std::uint16_t x) { return static_cast<float>(x) / 65535.0f * 2.0f - 1.0f; }

std::int16_t f32_to_i16(float s) {
    // The cast below truncates toward zero: 0.5 gives 16383.5 and so 16383. −1 gives −32767, so
    // −32768 is not produced.
    const float v = std::clamp(clamp_unit(s) * 32767.0f, -32768.0f, 32767.0f);
    return static_cast<std::int16_t>(v);
}

std::int32_t f32_to_i32(float s) {
    // Double, because float cannot hold 2147483647: 1.0 scales to 2147483648, one past the range,
    // and is caught below, while −1 lands exactly on the minimum.
    const double v = static_cast<double>(clamp_unit(s)) * 2147483648.0;
    if (v >= 2147483647.0) return 2147483647;
    return static_cast<std::int32_t>(v);
}

std::uint16_t f32_to_u16(float s) {
    // Silence sits mid-range: 0 gives 32767.5, stored as 32767.
    const float v = std::clamp((clamp_unit(s) * 0.5f + 0.5f) * 65535.0f, 0.0f, 65535.0f);
    return static_cast<std::uint16_t>(v);
}

bool is_chain_format(SampleFormat format) { return sample_bytes(format) != 0; }

std::size_t sample_bytes(SampleFormat format) {
    switch (format) {
        case SampleFormat::I16:
        case SampleFormat::U16: return 2;
        case SampleFormat::I32:
        case SampleFormat::F32: return 4;
        case SampleFormat::F64: return 8;
        default: return 0;
    }
}

void input_block_to_f32(SampleFormat format, std::span<const std::byte> block, std::vector<float>& out) {
    out.clear();
    const std::size_t width = sample_bytes(format);
    if (width == 0) return;
    const std::size_t count = block.size() / width;
    out.resize(count);
    const std::byte* p = block.data();
    for (std::size_t i = 0; i < count; ++i, p += width) {
        switch (format) {
            case SampleFormat::I16: out[i] = i16_to_f32(read_at<std::int16_t>(p)); break;
            case SampleFormat::I32: out[i] = i32_to_f32(read_at<std::int32_t>(p)); break;
            case SampleFormat::U16: out[i] = u16_to_f32(read_at<std::uint16_t>(p)); break;
            case SampleFormat::F32: out[i] = read_at<float>(p); break;
            case SampleFormat::F64: out[i] = static_cast<float>(read_at<double>(p)); break;
            default: break;
        }
    }
}

void write_output_sample(SampleFormat format, float s, std::byte* at) {
    switch (format) {
        case SampleFormat::I16: write_at(at, f32_to_i16(s)); break;
        case SampleFormat::I32: write_at(at, f32_to_i32(s)); break;
        case SampleFormat::U16: write_at(at, f32_to_u16(s)); break;
        case SampleFormat::F32: write_at(at, s); break;
        case SampleFormat::F64: write_at(at, static_cast<double>(s)); break;
        default: break;
    }
}

}  // namespace quorvane::media
