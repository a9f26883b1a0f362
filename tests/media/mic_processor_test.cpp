// The call microphone's chain as tables of signals: what comes out of the packets it sends.
#include "media/audio/mic_processor.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

#include "media/audio/adpcm.hpp"
#include "media/audio/sample_formats.hpp"
#include "media/audio_signals.hpp"
#include "runtime/channel.hpp"
#include "state/areas/settings.hpp"

namespace quorvane::media {
namespace {

using test::as_unit;

// Plays synthetic signals into the microphone chain and judges it by the packets it sends. Mic
// owns a MicProcessor together with the mute flag, the gate value and the receiving end of its
// channel, so a test can change settings between blocks as another thread would. The usual path is
// feed(), take_decoded(), then measurements of pitch and level on the decoded samples, often after
// settled() has dropped the start. Tests that depend on exact packet boundaries or bytes call
// process() or process_input() directly. Unless a test sets its own, the gate is the default of a
// fresh SettingsState.
float shipped_gate() { return SettingsState{}.noise_gate->load(); }

struct Mic {
    explicit Mic(std::uint32_t rate, unsigned channels = 1, float gate = shipped_gate())
        : Mic(rate, channels, gate, runtime::make_channel<std::vector<std::uint8_t>>()) {}

    //! Feeds `signal` in callback blocks of 10 ms.
    void feed(std::span<const float> signal) {
        // Counted in interleaved values, so a block holds whole frames: 48 kHz stereo gives 480 *
        // 2 = 960.
        const std::size_t block = mic.rate() / 100 * mic.channels();
        for (std::size_t at = 0; at < signal.size(); at += block) {
            // The last block may be shorter; a subspan reaching past the end would be undefined
            // behaviour.
            mic.process(signal.subspan(at, std::min(block, signal.size() - at)));
        }
    }

    //! Every packet sent so far, decoded and joined.
    std::vector<std::int16_t> take_decoded() {
        std::vector<std::int16_t> out;
        // Taking packets empties the channel, so each call returns only the audio since the
        // previous one, while packets_seen keeps counting over all calls.
        while (auto p = packets.try_recv()) {
            EXPECT_EQ(p->size(), adpcm_packet_bytes);
            const auto samples = adpcm_decode(*p);
            EXPECT_TRUE(samples);
            if (samples) out.insert(out.end(), samples->begin(), samples->end());
            ++packets_seen;
        }
        return out;
    }

    // mic is built from mute and gate, and members are initialised in declaration order, so it has
    // to stay below them.
    std::shared_ptr<std::atomic<bool>> mute;
    std::shared_ptr<std::atomic<float>> gate;
    runtime::Receiver<std::vector<std::uint8_t>> packets;
    MicProcessor mic;
    std::size_t packets_seen = 0;

private:
    // Exists so that one channel can be split: the public constructor makes the pair, and here its
    // two halves move to packets and mic.
    Mic(std::uint32_t rate, unsigned channels, float gate_value,
        std::pair<PacketSender, runtime::Receiver<std::vector<std::uint8_t>>> channel)
        : mute(std::make_shared<std::atomic<bool>>(false)),
          gate(std::make_shared<std::atomic<float>>(gate_value)),
          packets(std::move(channel.second)),
          mic(channels, rate, mute, gate, std::move(channel.first)) {}
};

// Turns each mono sample into one frame with a channel per weight: weights 1 and -1 turn 0.3 into
// 0.3, -0.3.
std::vector<float> interleave(std::span<const float> mono, std::initializer_list<float> weights) {
    std::vector<float> out;
    out.reserve(mono.size() * weights.size());
    for (const float v : mono) {
        for (const float w : weights) out.push_back(v * w);
    }
    return out;
}

std::vector<float> noise(std::size_t n, float amplitude, std::uint32_t seed = 12345) {
    std::vector<float> out(n);
    for (float& v : out) {
        // The unsigned arithmetic wraps at 32 bits by design, and the fixed seed gives the same
        // noise on every run.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly; divided by 2^23 they span 0 to just under 2, so
        // the result lies from -amplitude to just below +amplitude.
        v = amplitude * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

//! The decoded output after the chain has settled (the first half second dropped).
std::vector<double> settled(std::span<const std::int16_t> out) {
    // Output no longer than the skip gives an empty vector, as subspan may not start beyond the
    // end.
    const std::size_t skip = voice_rate / 2;
    return out.size() > skip ? as_unit(out.subspan(skip)) : std::vector<double>{};
}

TEST(MicProcessor, ToneComesOutAtItsPitchAndTheLevelTheGainControlAimsAt) {
    // The gain control brings a steady tone's mean magnitude to 0.055, a peak of 0.055 · π/2,
    // whatever its input level, within its gain range of 0.15 to 1.9; then come the output gain
    // of 0.82 and what the low-pass stages take at 1 kHz.
    struct Case {
        const char* name;
        std::uint32_t rate;
        unsigned channels;
        std::initializer_list<float> weights;
        double amplitude;
    };
    const auto expected_level = [](const Case& c) {
        // A sine's mean magnitude is 2/π of its peak, hence the π/2. At amplitude 0.3 the target
        // of about 0.086 is the smaller value; at 0.05 the gain runs out first, at 0.05 * 0.65 *
        // 1.9 = 0.062.
        const double peak = std::min(c.amplitude * 0.65 * 1.9, 0.055 * std::numbers::pi / 2.0);
        return peak * 0.82 * test::low_pass_gain(1000.0, c.rate);
    };
    const Case cases[] = {
        {"16 kHz headset, resampled up", 16000, 1, {1.0f}, 0.3},
        {"24 kHz", 24000, 1, {1.0f}, 0.3},
        {"44.1 kHz", 44100, 1, {1.0f}, 0.3},
        {"48 kHz", 48000, 1, {1.0f}, 0.3},
        {"48 kHz quiet", 48000, 1, {1.0f}, 0.05},
        {"8 kHz", 8000, 1, {1.0f}, 0.3},
        {"stereo in anti-phase: the louder channel, not the silent mean", 48000, 2, {1.0f, -1.0f}, 0.3},
        {"six channels, one live", 48000, 6, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mic m(c.rate, c.channels);
        const std::size_t frames = c.rate * 2;
        m.feed(interleave(test::tone(1000.0, c.rate, frames, c.amplitude), c.weights));
        // Two seconds are 48000 output samples, or 100 packets of 480.
        const auto out = m.take_decoded();
        // Every input second is 24,000 output samples, whole packets only.
        EXPECT_EQ(m.packets_seen, 2 * voice_rate / adpcm_frame_samples);
        const auto tail = settled(out);
        EXPECT_NEAR(test::frequency(tail, voice_rate), 1000.0, 5.0);
        EXPECT_NEAR(test::amplitude_at(tail, 1000.0, voice_rate), expected_level(c), 0.06 * expected_level(c));
        // Nothing else of note: the tone is most of what comes out.
        EXPECT_GT(test::amplitude_at(tail, 1000.0, voice_rate) / std::sqrt(2.0), 0.9 * test::rms(tail));
    }
}

TEST(MicProcessor, NoiseUnderTheGateIsSilencedAndAVoiceAboveItPasses) {
    struct Case {
        const char* name;
        float gate;
        std::vector<float> signal;
        bool heard;
    };
    const std::size_t n = 48000 * 3;
    // The rows work in pairs: the same noise is heard with the gate off, and the same voice is
    // lost under a raised gate, so the gate decides and not the signal's own faintness.
    const Case cases[] = {
        {"room noise under the shipped gate", shipped_gate(), noise(n, 0.002f), false},
        {"room noise with the gate off", 0.0f, noise(n, 0.002f), true},
        {"a quiet voice over the shipped gate", shipped_gate(), test::tone(300.0, 48000, n, 0.05), true},
        {"a voice under a raised gate", 0.2f, test::tone(300.0, 48000, n, 0.05), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mic m(48000, 1, c.gate);
        m.feed(c.signal);
        const auto out = m.take_decoded();
        // Only the last of the three seconds is measured, when gate and gain control have had time
        // to settle.
        const double level = test::rms(as_unit(std::span<const std::int16_t>(out).last(voice_rate)));
        if (c.heard) {
            // The limits are in 16-bit steps. A level between 2 and 5 steps fails either kind of
            // row, so a half-closed gate cannot pass as heard or silent.
            EXPECT_GT(level, 5.0 / 32767.0);
        } else {
            EXPECT_LT(level, 2.0 / 32767.0) << "dither and the coder's smallest step only";
        }
    }
}

TEST(MicProcessor, RaisingTheGateFadesTheVoiceOutInsteadOfCuttingIt) {
    Mic m(48000);
    const auto voice = test::tone(300.0, 48000, 48000 * 3, 0.2);
    m.feed(std::span(voice).first(48000));
    // The temporary vector lives to the end of this statement, long enough for as_unit to make its
    // own copy. Draining here also makes the later output start where the gate is raised.
    const auto before = as_unit(std::span<const std::int16_t>(m.take_decoded()).last(2400));
    m.gate->store(1.0f);  // another thread's write, seen from the next block
    m.feed(std::span(voice).subspan(48000));
    const auto after = m.take_decoded();
    const auto window = [&](double from_s) {
        // Measures 20 ms of output, 480 samples, starting from_s seconds after the gate was
        // raised. Two seconds were fed, so from_s has to stay at or below 1.98.
        return test::rms(as_unit(std::span<const std::int16_t>(after).subspan(static_cast<std::size_t>(from_s * voice_rate), 480)));
    };
    const double level = test::rms(before);
    // The gate closes over about 220 ms; the gain control, seeing the level drop, lifts its gain
    // meanwhile, so the voice fades over about a second.
    EXPECT_GT(window(0.0), 0.8 * level) << "not cut off";
    EXPECT_GT(window(0.1), 0.5 * level);
    EXPECT_LT(window(0.5), 0.5 * level);
    EXPECT_LT(window(1.0), 0.1 * level);
    EXPECT_LT(window(1.8), 0.01 * level);
}

TEST(MicProcessor, ClippedBurstStaysUnderTheClipperAndTheVoiceComesBack) {
    const std::uint32_t rate = 48000;
    Mic m(rate);
    std::vector<float> signal = test::tone(500.0, rate, rate, 0.2);
    // The last argument is the sample index at which this part begins, so the tone's phase runs on
    // across the joins. An amplitude of 4 cut to ±1 imitates an overdriven input.
    for (float v : test::tone(500.0, rate, rate / 5, 4.0, rate)) signal.push_back(std::clamp(v, -1.0f, 1.0f));
    const auto after = test::tone(500.0, rate, rate * 2, 0.2, rate + rate / 5);
    signal.insert(signal.end(), after.begin(), after.end());
    m.feed(signal);
    const auto out = as_unit(std::span<const std::int16_t>(m.take_decoded()));
    // 1 + 0.2 + 2 seconds give 76800 samples, exactly 160 packets, so no partial one is held back.
    // The subspans below rely on this length.
    ASSERT_EQ(out.size(), voice_rate * 3 + voice_rate / 5);
    // The soft clipper holds 0.98; the coder may overshoot it by a step or so.
    EXPECT_LT(test::peak(out), 0.98 + 0.03);
    const auto burst = std::span(out).subspan(voice_rate, voice_rate / 5);
    EXPECT_NEAR(test::frequency(burst, voice_rate), 500.0, 5.0) << "no wrap-around: the burst keeps its pitch";
    // Both windows are half a second of settled voice: one just before the burst, the other
    // starting 1.5 s after it, when the gain has recovered.
    const auto settled_before = std::span(out).subspan(voice_rate / 2, voice_rate / 2);
    const auto settled_after = std::span(out).last(voice_rate / 2);
    EXPECT_NEAR(test::amplitude_at(settled_after, 500.0, voice_rate),
                test::amplitude_at(settled_before, 500.0, voice_rate), 0.01);
}

TEST(MicProcessor, InputFramesPerPacketFollowTheDeviceRate) {
    struct Case {
        std::uint32_t rate;
        std::size_t frames_per_packet;
    };
    // Each count is 480 output samples scaled by rate / 24000; 96 kHz needs 480 * 4 = 1920 frames.
    for (const Case c : {Case{8000, 160}, Case{16000, 320}, Case{24000, 480}, Case{48000, 960}, Case{96000, 1920}}) {
        SCOPED_TRACE(c.rate);
        Mic m(c.rate);
        const auto signal = test::tone(440.0, c.rate, c.frames_per_packet * 3, 0.3);
        // One frame short sends nothing and the next single frame completes the packet, so the
        // boundary is exact.
        m.mic.process(std::span(signal).first(c.frames_per_packet - 1));
        EXPECT_FALSE(m.packets.try_recv());
        m.mic.process(std::span(signal).subspan(c.frames_per_packet - 1, 1));
        EXPECT_TRUE(m.packets.try_recv());
        // Two packets' worth in a single call must give two packets, with none left over.
        m.mic.process(std::span(signal).subspan(c.frames_per_packet, 2 * c.frames_per_packet));
        EXPECT_TRUE(m.packets.try_recv());
        EXPECT_TRUE(m.packets.try_recv());
        EXPECT_FALSE(m.packets.try_recv());
    }
    // 44.1 kHz has no whole ratio: 882 input frames per packet on average.
    Mic m(44100);
    m.feed(test::tone(440.0, 44100, 44100 * 3, 0.3));
    // 132300 input frames at 882 a packet are exactly 150 packets; a rounding loss in the
    // fractional stride would leave the last one unfinished.
    EXPECT_EQ(m.take_decoded().size(), voice_rate * 3);
}

TEST(MicProcessor, MutedBlocksAreDroppedAndTheHalfFrameResumes) {
    const auto signal = test::tone(440.0, 24000, 480, 0.3);
    const auto other = test::tone(1234.0, 24000, 24000, 0.5);

    Mic muted(24000);
    // Half a packet is pending when the mute begins, so both the partial frame and the filter
    // states have something to lose.
    muted.mic.process(std::span(signal).first(240));
    muted.mute->store(true);
    muted.mic.process(other);
    // The mute has to hold at the raw device entry as well as for float samples.
    muted.mic.process_input(platform::SampleFormat::F32, std::as_bytes(std::span(other)));
    EXPECT_FALSE(muted.packets.try_recv()) << "nothing is sent while muted";
    muted.mute->store(false);
    muted.mic.process(std::span(signal).subspan(240));

    Mic plain(24000);
    plain.mic.process(signal);
    const auto first = muted.packets.try_recv();
    ASSERT_TRUE(first);
    // Byte equality with an unmuted run covers all state that shapes a packet. It also requires
    // two processors given the same input to send identical bytes, so any dither must be
    // repeatable.
    EXPECT_EQ(*first, *plain.packets.try_recv()) << "the muted stretch left no trace in any state";
    EXPECT_FALSE(muted.packets.try_recv());
}

TEST(MicProcessor, ClosedPacketChannelDropsPackets) {
    auto [sender, receiver] = runtime::make_channel<std::vector<std::uint8_t>>();
    { auto gone = std::move(receiver); }
    MicProcessor mic(1, 48000, std::make_shared<std::atomic<bool>>(false), std::make_shared<std::atomic<float>>(0.0f),
                     std::move(sender));
    // One second makes 50 packets with the receiver already destroyed; the test passes if every
    // send returns without a crash or an exception.
    mic.process(test::tone(440.0, 48000, 48000, 0.3));
    SUCCEED();
}

template <class T>
std::vector<std::byte> block_bytes(const std::vector<T>& values) {
    // Copies the values in the machine's own byte order.
    std::vector<std::byte> out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

TEST(MicProcessor, InputAdaptersConvertEachDeviceFormat) {
    using platform::SampleFormat;
    const auto unit = test::tone(700.0, 48000, 4800 * 2, 0.6);
    std::vector<std::int16_t> i16;
    std::vector<std::int32_t> i32;
    std::vector<std::uint16_t> u16;
    std::vector<double> f64;
    for (const float v : unit) {
        // The scales keep the 0.6 peak in range: about 18000 for I16, 1.2e9 for I32 and 48000 for
        // U16, whose midpoint here is 30000.
        i16.push_back(static_cast<std::int16_t>(v * 30000.0f));
        i32.push_back(static_cast<std::int32_t>(static_cast<double>(v) * 2.0e9));
        u16.push_back(static_cast<std::uint16_t>((v + 1.0f) * 30000.0f));
        f64.push_back(static_cast<double>(v) * 0.7);
    }
    std::vector<float> f32_misaligned_floats = unit;
    // The extra leading byte puts the floats at an odd address, where reading them through a float
    // pointer would be undefined behaviour; the row's skip of 1 drops that byte.
    std::vector<std::byte> misaligned(1 + unit.size() * sizeof(float));
    std::memcpy(misaligned.data() + 1, unit.data(), unit.size() * sizeof(float));

    // Each row: the device's bytes and the f32 samples the chain must see (the conversion written
    // out here, not taken from the code under test).
    struct Case {
        const char* name;
        SampleFormat format;
        std::vector<std::byte> bytes;
        std::size_t skip;
        std::vector<float> expected;
    };
    std::vector<Case> cases;
    // Expected values come from the already rounded device values, not from unit, so the rounding
    // done above does not count as a conversion error.
    const auto expect = [&](auto& values, auto convert) {
        std::vector<float> out;
        for (const auto v : values) out.push_back(convert(v));
        return out;
    };
    cases.push_back({"I16", SampleFormat::I16, block_bytes(i16), 0, expect(i16, [](std::int16_t x) { return static_cast<float>(x) / 32767.0f; })});
    cases.push_back({"I32", SampleFormat::I32, block_bytes(i32), 0,
                     expect(i32, [](std::int32_t x) { return static_cast<float>(static_cast<double>(x) / 2147483648.0); })});
    cases.push_back({"U16", SampleFormat::U16, block_bytes(u16), 0,
                     expect(u16, [](std::uint16_t x) { return static_cast<float>(x) / 65535.0f * 2.0f - 1.0f; })});
    cases.push_back({"F32", SampleFormat::F32, block_bytes(unit), 0, unit});
    cases.push_back({"F32 at an odd address", SampleFormat::F32, misaligned, 1, f32_misaligned_floats});
    cases.push_back({"F64", SampleFormat::F64, block_bytes(f64), 0, expect(f64, [](double x) { return static_cast<float>(x); })});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 9600 values in two channels are 4800 frames, or 100 ms at 48 kHz, which gives the five
        // packets checked below.
        Mic adapted(48000, 2), direct(48000, 2);
        adapted.mic.process_input(c.format, std::span(c.bytes).subspan(c.skip));
        direct.mic.process(c.expected);
        std::size_t packets = 0;
        while (auto p = direct.packets.try_recv()) {
            const auto q = adapted.packets.try_recv();
            ASSERT_TRUE(q);
            // Packets are compared byte for byte, so a conversion that differs enough to change
            // one coded value fails.
            EXPECT_EQ(*q, *p);
            ++packets;
        }
        EXPECT_EQ(packets, 5u);
        EXPECT_FALSE(adapted.packets.try_recv());
    }
}

TEST(SoftClip, BendsAboveTheKneeAndNeverPassesTheCeiling) {
    struct Case {
        float in, low, high;
    };
    // Up to 0.82 the value passes unchanged, on both signs. Above it the curve flattens: 0.9 lands
    // between 0.86 and 0.88. For 1e30 both bounds are 0.98, so a huge input must give exactly the
    // ceiling and not infinity or NaN.
    for (const Case c : {Case{0.0f, 0.0f, 0.0f}, Case{0.5f, 0.5f, 0.5f}, Case{0.82f, 0.82f, 0.82f}, Case{-0.82f, -0.82f, -0.82f},
                         Case{0.9f, 0.86f, 0.88f}, Case{10.0f, 0.97f, 0.98f}, Case{-10.0f, -0.98f, -0.97f},
                         Case{1.0e30f, 0.98f, 0.98f}}) {
        SCOPED_TRACE(c.in);
        const float out = soft_clip(c.in);
        EXPECT_GE(out, c.low);
        EXPECT_LE(out, c.high);
    }
}

}  // namespace
}  // namespace quorvane::media
