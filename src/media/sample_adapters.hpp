#pragma once
// The conversions between a device's own sample format and the f32 samples the processors work
// on, for the call microphone, the speaker and the loopback capture. The layer opens only I16,
// I32, U16, F32 and F64 streams (the loopback only I16 and F32); other formats convert to nothing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "platform/audio_input.hpp"

namespace quorvane::media {

//! Bytes of one sample; 0 for a format no stream is opened in.
std::size_t sample_bytes(platform::SampleFormat format);

//! One input block as f32: I16 x / 32767, I32 x · 2⁻³¹, U16 x / 65535 · 2 − 1, F32 as is, F64
//! narrowed. A trailing partial sample is ignored.
std::vector<float> input_block_as_float(platform::SampleFormat format, std::span<const std::byte> block);

//! The largest magnitude in `samples`, for a level meter.
float block_peak(std::span<const float> samples);

namespace detail {
template <class T>
void put(std::span<std::byte> block, std::size_t at, T value) {
    std::memcpy(block.data() + at, &value, sizeof(T));
}
// Clamped to the type's range, then truncated toward zero.
template <class T>
T saturate(double v) {
    const double lo = static_cast<double>(std::numeric_limits<T>::min());
    const double hi = static_cast<double>(std::numeric_limits<T>::max());
    return static_cast<T>(std::trunc(std::clamp(v, lo, hi)));
}
}  // namespace detail

//! Fills an output block frame by frame: `next()` once per frame of `channels` samples (a short
//! last frame too), its value written into every sample of the frame in the device's format.
template <class Next>
void fill_output_block(platform::SampleFormat format, std::uint16_t channels, std::span<std::byte> block, Next&& next) {
    using platform::SampleFormat;
    const std::size_t size = sample_bytes(format);
    if (size == 0) return;
    const std::size_t samples = block.size() / size;
    const std::size_t per_frame = std::max<std::size_t>(channels, 1);
    for (std::size_t frame = 0; frame < samples; frame += per_frame) {
        const float v = next();
        const double s = std::clamp(static_cast<double>(v), -1.0, 1.0);
        for (std::size_t i = frame; i < std::min(samples, frame + per_frame); ++i) {
            const std::size_t at = i * size;
            switch (format) {
                case SampleFormat::F32: detail::put<float>(block, at, v); break;
                case SampleFormat::F64: detail::put<double>(block, at, static_cast<double>(v)); break;
                case SampleFormat::I32: detail::put(block, at, detail::saturate<std::int32_t>(s * 2147483648.0)); break;
                case SampleFormat::I16: detail::put(block, at, detail::saturate<std::int16_t>(s * 32767.0)); break;
                case SampleFormat::U16:
                    detail::put(block, at, detail::saturate<std::uint16_t>((s * 0.5 + 0.5) * 65535.0));
                    break;
                default: break;
            }
        }
    }
}

}  // namespace quorvane::media
