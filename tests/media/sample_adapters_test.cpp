// The conversions between a device's sample format and the processors' f32 samples.
#include <gtest/gtest.h>

#include <cstring>

#include "media/sample_adapters.hpp"

namespace q = quorvane;
using q::platform::SampleFormat;

namespace {

// Copies the values' own bytes, so a block has the machine's byte order and no padding, as in a
// device buffer.
template <class T>
std::vector<std::byte> bytes_of(std::initializer_list<T> values) {
    std::vector<std::byte> out(values.size() * sizeof(T));
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

// The division rounds down, so bytes at the end that fill no whole T are dropped. Copying, rather
// than casting the pointer, keeps clear of the alignment and aliasing rules for T.
template <class T>
std::vector<T> values_of(const std::vector<std::byte>& bytes) {
    std::vector<T> out(bytes.size() / sizeof(T));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

TEST(SampleAdapters, InputBlocksBecomeFloats) {
    struct Case {
        const char* name;
        SampleFormat format;
        std::vector<std::byte> block;
        std::vector<float> floats;
    };
    // The floats are compared exactly, so a quotient is written as the same float division instead
    // of a rounded decimal. In the partial case the bytes 1 and 2 read as 0x0201 = 513 on a
    // little-endian machine, and the third byte is half a sample.
    const std::vector<Case> cases{
        {"I16 over 32767", SampleFormat::I16, bytes_of<std::int16_t>({32767, -32767, 0}), {1.0f, -1.0f, 0.0f}},
        {"I16 minimum goes a little past -1", SampleFormat::I16, bytes_of<std::int16_t>({-32768}), {-32768.0f / 32767.0f}},
        {"I32 times 2^-31", SampleFormat::I32, bytes_of<std::int32_t>({1 << 30, INT32_MIN}), {0.5f, -1.0f}},
        {"U16 over 65535, doubled, less one", SampleFormat::U16, bytes_of<std::uint16_t>({0, 65535}), {-1.0f, 1.0f}},
        {"F32 as is", SampleFormat::F32, bytes_of<float>({0.25f, -2.0f}), {0.25f, -2.0f}},
        {"F64 narrowed", SampleFormat::F64, bytes_of<double>({0.125}), {0.125f}},
        {"a trailing partial sample is ignored", SampleFormat::I16, {std::byte{1}, std::byte{2}, std::byte{3}},
         {static_cast<float>(0x0201) / 32767.0f}},
        {"an unopened format gives nothing", SampleFormat::U8, {std::byte{1}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(q::media::input_block_as_float(c.format, c.block), c.floats);
    }
}

// The speaker side: one value per frame, written to every channel; the ramp shows how many
// values a block asked for.
TEST(SampleAdapters, OutputFramesTakeOneValueEach) {
    float next = 0.0f;
    // Each call moves on by 0.25, so a call per channel instead of per frame would show as 8191,
    // 16383 within the first frame. The three frames get 0.25, 0.5 and 0.75: times 32767 that is
    // 8191.75, 16383.5 and 24575.25, each cut to its whole part. The fifth sample is a frame
    // without its second channel and still takes a value.
    auto ramp = [&] {
        next += 0.25f;
        return next;
    };
    std::vector<std::byte> block(5 * sizeof(std::int16_t));  // two stereo frames and a short one
    q::media::fill_output_block(SampleFormat::I16, 2, block, ramp);
    EXPECT_EQ(values_of<std::int16_t>(block), (std::vector<std::int16_t>{8191, 8191, 16383, 16383, 24575}));

    struct Case {
        const char* name;
        SampleFormat format;
        float value;
        std::vector<std::byte> sample;
    };
    // The I16 clamp ends at -32767, not at the type's minimum, because -1.5 becomes -1.0 before
    // scaling. For I32, 1.0 times 2^31 is one more than INT32_MAX, so it has to saturate. U16
    // silence is half of 65535, 32767.5, cut to 32767.
    const std::vector<Case> cases{
        {"I16 clamps and truncates", SampleFormat::I16, -1.5f, bytes_of<std::int16_t>({-32767})},
        {"I32 saturates at full scale", SampleFormat::I32, 1.0f, bytes_of<std::int32_t>({INT32_MAX})},
        {"I32 reaches its minimum", SampleFormat::I32, -1.0f, bytes_of<std::int32_t>({INT32_MIN})},
        {"U16 centres on half scale", SampleFormat::U16, 0.0f, bytes_of<std::uint16_t>({32767})},
        {"U16 top", SampleFormat::U16, 2.0f, bytes_of<std::uint16_t>({65535})},
        {"F32 unchanged, not clamped", SampleFormat::F32, 1.5f, bytes_of<float>({1.5f})},
        {"F64 widened", SampleFormat::F64, 0.5f, bytes_of<double>({0.5})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The block holds exactly one sample.
        std::vector<std::byte> one(c.sample.size());
        q::media::fill_output_block(c.format, 1, one, [&] { return c.value; });
        EXPECT_EQ(one, c.sample);
    }
    // A device that reports no channels is written as one channel.
    std::vector<std::byte> mono(2 * sizeof(float));
    // The values 1 and 2 show two requests in order, one for each float in the block.
    int asked = 0;
    q::media::fill_output_block(SampleFormat::F32, 0, mono, [&] { return static_cast<float>(++asked); });
    EXPECT_EQ(values_of<float>(mono), (std::vector<float>{1.0f, 2.0f}));
}

}  // namespace
