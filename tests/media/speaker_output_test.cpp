// The speaker end: the resampler to the device rate as a table of signals, the per-peer mix, the
// fade of an under-run, deafening and the output adapters.
#include "media/audio/speaker_output.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "media/audio/adpcm.hpp"
#include "media/audio/sample_formats.hpp"
#include "media/audio/speaker_buffer.hpp"
#include "media/audio_signals.hpp"

namespace quorvane::media {
namespace {

// Appends a whole signal in 20 ms packets to a queue that plays it once it is all there and
// keeps it all: its depth is the whole signal (or `depth`), so it neither waits nor cuts.
void append_whole(SpeakerBuffer& buffer, std::string_view peer, std::span<const std::int16_t> samples,
                  std::size_t depth = 0) {
    for (std::size_t at = 0; at < samples.size(); at += adpcm_frame_samples)
        speaker_append(buffer, peer, samples.subspan(at, std::min(adpcm_frame_samples, samples.size() - at)),
                       depth > 0 ? depth : samples.size());
}

struct Speaker {
    explicit Speaker(std::uint32_t rate, unsigned channels = 1)
        : buffer(std::make_shared<SpeakerBuffer>()),
          deafen(std::make_shared<std::atomic<bool>>(false)),
          out(buffer, deafen, channels, rate) {}

    std::vector<double> play(std::size_t n) {
        std::vector<double> samples(n);
        for (double& s : samples) s = out.next_sample();
        return samples;
    }

    std::shared_ptr<SpeakerBuffer> buffer;
    std::shared_ptr<std::atomic<bool>> deafen;
    SpeakerOutput out;
};

TEST(SpeakerOutput, ToneKeepsItsPitchAndLevelAtEveryDeviceRate) {
    // 0.5 of full scale, lowered by 0.95 and by what the low-pass stages take at 1 kHz.
    struct Case {
        std::uint32_t device_rate, played_rate;
    };
    for (const Case c : {Case{8000, 8000}, Case{16000, 16000}, Case{24000, 24000}, Case{44100, 44100},
                         Case{48000, 48000}, Case{96000, 96000}, Case{4000, 8000}}) {
        SCOPED_TRACE(c.device_rate);
        Speaker s(c.device_rate);
        const auto input = test::tone16(1000.0, voice_rate, voice_rate * 3, 0.5);
        append_whole(*s.buffer, call_peer, input);
        const std::size_t n = c.played_rate;  // one second
        const auto out = s.play(n);
        const auto tail = std::span(out).subspan(n / 4);
        EXPECT_NEAR(test::frequency(tail, c.played_rate), 1000.0, 1.0);
        EXPECT_NEAR(test::amplitude_at(tail, 1000.0, c.played_rate),
                    0.5 * 0.95 * test::low_pass_gain(1000.0, c.played_rate), 0.005);
        // 24 kHz samples consumed in real time: 1.5 per output sample at 16 kHz, 0.5 at 48 kHz.
        const std::size_t consumed = input.size() - speaker_depth(*s.buffer, call_peer);
        EXPECT_NEAR(static_cast<double>(consumed), voice_rate, 3.0);
    }
}

TEST(SpeakerOutput, TwoPeersAreMixedEachAtItsOwnPitch) {
    Speaker s(48000);
    const auto a = test::tone16(1000.0, voice_rate, voice_rate, 0.3);
    const auto b = test::tone16(700.0, voice_rate, voice_rate, 0.3);
    // Arriving in 20 ms packets, interleaved, as two receive loops append them.
    for (std::size_t at = 0; at < a.size(); at += adpcm_frame_samples) {
        speaker_append(*s.buffer, "alice", std::span(a).subspan(at, adpcm_frame_samples), a.size());
        speaker_append(*s.buffer, "bob", std::span(b).subspan(at, adpcm_frame_samples), b.size());
    }
    const auto out = s.play(24000);  // half a second
    const auto tail = std::span(out).subspan(4800);
    EXPECT_NEAR(test::amplitude_at(tail, 1000.0, 48000), 0.3 * 0.95, 0.02);
    EXPECT_NEAR(test::amplitude_at(tail, 700.0, 48000), 0.3 * 0.95, 0.02);
    // Played side by side in real time, not one after the other at double speed.
    EXPECT_LT(test::amplitude_at(tail, 2000.0, 48000), 0.01);
    EXPECT_LT(test::amplitude_at(tail, 1400.0, 48000), 0.01);
    EXPECT_NEAR(static_cast<double>(speaker_depth(*s.buffer, "alice")), voice_rate / 2.0, 3.0);
    EXPECT_NEAR(static_cast<double>(speaker_depth(*s.buffer, "bob")), voice_rate / 2.0, 3.0);
}

TEST(SpeakerOutput, LoudPeersAreSummedAndClipped) {
    struct Case {
        std::int16_t a, b;
        float sum;
    };
    for (const Case c : {Case{1000, 2000, 3000.0f}, Case{30000, 10000, 32767.0f}, Case{-30000, -10000, -32768.0f},
                         Case{32767, -32768, -1.0f}}) {
        SpeakerBuffer buffer;
        speaker_append(buffer, "a", std::vector<std::int16_t>{c.a}, 1);
        speaker_append(buffer, "b", std::vector<std::int16_t>{c.b}, 1);
        EXPECT_EQ(speaker_take(buffer), c.sum);
    }
    // Two in-phase loud peers through the whole output: never past the clipper's ceiling.
    Speaker s(48000);
    const auto loud = test::tone16(300.0, voice_rate, voice_rate, 0.9);
    append_whole(*s.buffer, "a", loud);
    append_whole(*s.buffer, "b", loud);
    const auto out = s.play(48000);
    EXPECT_LE(test::peak(out), 0.98);
    EXPECT_GT(test::peak(out), 0.85);
}

TEST(SpeakerOutput, HardestStepStaysInsideTheCeiling) {
    Speaker s(48000);
    std::vector<std::int16_t> steps;
    for (int i = 0; i < 2000; ++i) steps.push_back(i % 2 == 0 ? 32767 : -32768);
    append_whole(*s.buffer, call_peer, steps);
    for (const double v : s.play(4000)) ASSERT_LE(std::fabs(v), 0.98);
}

TEST(SpeakerOutput, UnderRunFadesOutSmoothly) {
    Speaker s(48000);
    append_whole(*s.buffer, call_peer, test::tone16(200.0, voice_rate, voice_rate / 2, 0.5));
    const auto out = s.play(48000);
    // The largest step of the steady tone, and the largest anywhere after the buffer ran dry.
    double steady = 0.0, after = 0.0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        const double step = std::fabs(out[i] - out[i - 1]);
        (i < 47000 / 2 ? steady : after) = std::max(i < 47000 / 2 ? steady : after, step);
    }
    EXPECT_LE(after, steady * 1.05) << "no click where the buffer ran dry";
    // The cover of a run dry lasts 60 ms.
    EXPECT_LT(test::peak(std::span(out).subspan(24000 + 3840)), 1.0e-4) << "silent 80 ms later";
}

TEST(SpeakerOutput, OnePeerRunningDryLeavesTheOtherPlaying) {
    Speaker s(24000);
    append_whole(*s.buffer, "a", test::tone16(1000.0, voice_rate, voice_rate / 10, 0.3));
    append_whole(*s.buffer, "b", test::tone16(600.0, voice_rate, voice_rate, 0.3));
    const auto out = s.play(24000);
    const auto tail = std::span(out).subspan(12000);
    EXPECT_LT(test::amplitude_at(tail, 1000.0, 24000), 0.005);
    EXPECT_NEAR(test::amplitude_at(tail, 600.0, 24000), 0.3 * 0.95, 0.02);
    speaker_remove_peer(*s.buffer, "a");
    EXPECT_EQ(speaker_depth(*s.buffer, "a"), 0u);
}

TEST(SpeakerOutput, DeafenedOutputIsSilentWhileTheBufferDrains) {
    Speaker s(48000);
    const auto first = test::tone16(440.0, voice_rate, voice_rate / 2, 0.5);
    const auto second = test::tone16(880.0, voice_rate, voice_rate / 2, 0.5);
    append_whole(*s.buffer, call_peer, first, first.size() + second.size());
    append_whole(*s.buffer, call_peer, second, first.size() + second.size());
    s.deafen->store(true);
    for (const double v : s.play(24000)) ASSERT_EQ(v, 0.0);
    EXPECT_NEAR(static_cast<double>(speaker_depth(*s.buffer, call_peer)), voice_rate / 2.0, 3.0);
    // Playback resumes on current audio, not on the backlog.
    s.deafen->store(false);
    const auto out = s.play(12000);
    EXPECT_NEAR(test::frequency(std::span(out).subspan(1200), 48000), 880.0, 2.0);
}

TEST(SpeakerOutput, OutputAdapterWritesOneValuePerFrame) {
    using platform::SampleFormat;
    // Six channels, ten whole frames and a final frame of three samples, plus a stray byte.
    const unsigned channels = 6;
    const std::size_t samples = channels * 10 + 3;
    for (const SampleFormat format : {SampleFormat::I16, SampleFormat::I32, SampleFormat::U16, SampleFormat::F32, SampleFormat::F64}) {
        SCOPED_TRACE(platform::sample_format_name(format));
        Speaker reference(48000), s(48000, channels);
        for (Speaker* each : {&reference, &s}) {
            append_whole(*each->buffer, call_peer, test::tone16(3000.0, voice_rate, 100, 0.9));
        }
        const auto expected = reference.play(11);
        const std::size_t width = sample_bytes(format);
        std::vector<std::byte> block(samples * width + 1, std::byte{0x55});
        s.out.fill(format, block);
        for (std::size_t i = 0; i < samples; ++i) {
            std::vector<std::byte> want(width);
            write_output_sample(format, static_cast<float>(expected[i / channels]), want.data());
            ASSERT_EQ(std::memcmp(block.data() + i * width, want.data(), width), 0) << "sample " << i;
        }
        EXPECT_EQ(block.back(), std::byte{0});
    }
}

TEST(SampleFormats, ConversionsAtTheEdges) {
    EXPECT_EQ(i16_to_f32(32767), 1.0f);
    EXPECT_EQ(i16_to_f32(0), 0.0f);
    EXPECT_EQ(i32_to_f32(std::numeric_limits<std::int32_t>::min()), -1.0f);
    EXPECT_EQ(u16_to_f32(0), -1.0f);
    EXPECT_EQ(u16_to_f32(65535), 1.0f);

    struct Case {
        float s;
        std::int16_t i16;
        std::int32_t i32;
        std::uint16_t u16;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case c : {Case{0.0f, 0, 0, 32767}, Case{1.0f, 32767, 2147483647, 65535}, Case{2.0f, 32767, 2147483647, 65535},
                         Case{-1.0f, -32767, std::numeric_limits<std::int32_t>::min(), 0},
                         Case{-7.0f, -32767, std::numeric_limits<std::int32_t>::min(), 0}, Case{0.5f, 16383, 1073741824, 49151},
                         Case{-0.5f, -16383, -1073741824, 16383}, Case{nan, 0, 0, 32767}}) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(f32_to_i16(c.s), c.i16);
        EXPECT_EQ(f32_to_i32(c.s), c.i32);
        EXPECT_EQ(f32_to_u16(c.s), c.u16);
    }
}

}  // namespace
}  // namespace quorvane::media
