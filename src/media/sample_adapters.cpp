/*
 * Turns raw device blocks into float samples by choosing a per-format conversion and running it
 * over the block, and finds the peak of the result. Unsupported formats give size 0 or an empty
 * vector.
 */
#include "media/sample_adapters.hpp"

namespace quorvane::media {

namespace {

template <class T, class Convert>
std::vector<float> convert_all(std::span<const std::byte> block, Convert convert) {
    std::vector<float> out(block.size() / sizeof(T));
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Copied out bytewise because the block need not be aligned for T.
        T x;
        std::memcpy(&x, block.data() + i * sizeof(T), sizeof(T));
        out[i] = convert(x);
    }
    return out;
}

}  // namespace

std::size_t sample_bytes(platform::SampleFormat format) {
    using platform::SampleFormat;
    switch (format) {
        case SampleFormat::I16:
        case SampleFormat::U16: return 2;
        case SampleFormat::I32:
        case SampleFormat::F32: return 4;
        case SampleFormat::F64: return 8;
        default: return 0;
    }
}

std::vector<float> input_block_as_float(platform::SampleFormat format, std::span<const std::byte> block) {
    using platform::SampleFormat;
    switch (format) {
        case SampleFormat::F32: return convert_all<float>(block, [](float x) { return x; });
        case SampleFormat::F64: return convert_all<double>(block, [](double x) { return static_cast<float>(x); });
        case SampleFormat::I32:
            return convert_all<std::int32_t>(block, [](std::int32_t x) { return static_cast<float>(x) * 0x1p-31f; });
        case SampleFormat::I16:
            // The lowest value, -32768, comes out just below -1.
            return convert_all<std::int16_t>(block, [](std::int16_t x) { return static_cast<float>(x) / 32767.0f; });
        case SampleFormat::U16:
            // 0 maps to -1 and 65535 to 1; 32768 lands slightly above zero.
            return convert_all<std::uint16_t>(
                block, [](std::uint16_t x) { return static_cast<float>(x) / 65535.0f * 2.0f - 1.0f; });
        default: return {};
    }
}

// An empty span gives 0. A NaN sample is passed over, because std::max keeps its first argument
// when the comparison fails.
float block_peak(std::span<const float> samples) {
    float peak = 0.0f;
    for (const float x : samples) peak = std::max(peak, std::fabs(x));
    return peak;
}

}  // namespace quorvane::media
