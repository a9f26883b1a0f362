// System-audio capture below the device layer: which input is taken, the capture processor's
// rate reduction (and, mended, the raising of slower devices), the data callback, and the packet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "media/loopback_capture.hpp"
#include "scripted_audio.hpp"

namespace q = quorvane;
using q::platform::SampleFormat;
using q::testing::AudioScript;
using q::testing::ScriptedHost;
using q::testing::ScriptedInput;

namespace {

// Checks system-audio capture from the choice of input to the bytes of a packet. Capture joins a
// LoopbackCapture to a channel and shares two flags with it, so a test can switch them between
// pushes. Samples go in through push_sample or push_loopback_block, and sent() takes out the
// finished packets, which read_system_audio_packet turns back into samples. Input choice is tested
// on scripted hosts and the packet layout on plain vectors, without a capture.
struct Capture {
    q::media::SharedFlag system_audio = std::make_shared<std::atomic<bool>>(true);
    q::media::SharedFlag stop = std::make_shared<std::atomic<bool>>(false);
    q::runtime::Receiver<std::vector<std::uint8_t>> packets;
    q::media::LoopbackCapture capture;

    // The sender and receiver must come from one make_channel call, so they arrive as a pair and
    // each half is moved to its owner. Members are built in declaration order: both flags have to
    // stay above capture, or it would be handed pointers that are not yet set.
    explicit Capture(std::uint32_t rate, std::pair<q::media::PacketSender, q::runtime::Receiver<std::vector<std::uint8_t>>> channel =
                                             q::runtime::make_channel<std::vector<std::uint8_t>>())
        : packets(std::move(channel.second)), capture(rate, std::move(channel.first), system_audio, stop) {}

    // Drains without waiting and removes what it returns, so a second call gives only the packets
    // finished since the first.
    std::vector<std::vector<std::uint8_t>> sent() {
        std::vector<std::vector<std::uint8_t>> out;
        while (auto p = packets.try_recv()) out.push_back(std::move(*p));
        return out;
    }
};

TEST(LoopbackDevice, NamesQualifyByTheirTextsInAnyCase) {
    const std::vector<std::pair<const char*, bool>> cases{
        {"Stereo Mix (Realtek Audio)", true},
        {"CABLE Output (VB-Audio Virtual Cable)", true},
        {"What U Hear (Sound Blaster)", true},
        {"Wave Out Mix", true},
        {"Monitor of Loopback Sink", true},
        {"VoiceMeeter Output", true},
        {"vb-audio point", true},
        {"Microphone (USB)", false},
        {"Monitor of Built-in Audio", false},
        {"Stereo  Mix", false},
    };
    // Matching ignores case but not spacing: "Stereo  Mix" with two blanks fails. "Monitor of"
    // alone is not enough either; the sink's name has to carry a qualifying text.
    for (const auto& [name, qualifies] : cases) EXPECT_EQ(q::media::is_loopback_name(name), qualifies) << name;
}

TEST(LoopbackDevice, TheFirstQualifyingInputWins) {
    ScriptedHost host;
    auto cable = std::make_shared<ScriptedInput>("CABLE Output (VB-Audio Virtual Cable)", AudioScript{});
    auto mix = std::make_shared<ScriptedInput>("Stereo Mix (Realtek Audio)", AudioScript{});
    // The default is a qualifying input throughout, so the null results further down show that it
    // is not used as a fallback.
    host.default_input = mix;
    host.inputs = {std::make_shared<ScriptedInput>("Microphone (USB)", AudioScript{}),
                   std::make_shared<ScriptedInput>("", AudioScript{}), cable, mix};
    // The earlier device in the layer's order, whichever text matched.
    EXPECT_EQ(q::media::find_loopback_device(host), cable);
    host.inputs = {mix, cable};
    EXPECT_EQ(q::media::find_loopback_device(host), mix);
    // No qualifying input: nothing, not the default input.
    host.inputs = {std::make_shared<ScriptedInput>("Microphone (USB)", AudioScript{})};
    EXPECT_EQ(q::media::find_loopback_device(host), nullptr);
    // A host that fails to list its devices gives the same null as one without a match, although a
    // qualifying cable is set.
    host.cannot_list = true;
    host.inputs = {cable};
    EXPECT_EQ(q::media::find_loopback_device(host), nullptr);
}

TEST(SystemAudioPacket, LayoutAndReading) {
    const std::vector<std::int16_t> samples{1, -1, 32767, -32768};
    const auto packet = q::media::system_audio_packet(samples);
    // The byte 4 leads, then the count 4 as low and high byte, then each sample low byte first: -1
    // is ff ff, 32767 is ff 7f and -32768 is 00 80. That makes 3 + 2 * 4 = 11 bytes.
    EXPECT_EQ(packet, (std::vector<std::uint8_t>{4, 4, 0, 1, 0, 0xff, 0xff, 0xff, 0x7f, 0x00, 0x80}));
    EXPECT_EQ(q::media::read_system_audio_packet(packet), samples);
    // A receiver needs 3 + 2n bytes and ignores what follows.
    std::vector<std::uint8_t> full(963, 0);
    full[0] = 4;
    // 480 is 0x01E0, so the count bytes are 0xE0 and 0x01, and the whole packet takes 3 + 960 =
    // 963 bytes.
    full[1] = 480 & 0xff;
    full[2] = 480 >> 8;
    EXPECT_EQ(q::media::read_system_audio_packet(full)->size(), 480u);
    auto longer = full;
    longer.push_back(9);
    EXPECT_EQ(q::media::read_system_audio_packet(longer)->size(), 480u);
    // 900 bytes hold only 448 whole samples of the 480 announced; the packet is refused outright,
    // not cut down to what is there.
    const std::vector<std::uint8_t> short_one(full.begin(), full.begin() + 900);
    EXPECT_FALSE(q::media::read_system_audio_packet(short_one).has_value());
    EXPECT_FALSE(q::media::read_system_audio_packet(std::vector<std::uint8_t>{4, 0}).has_value());
    // Three bytes with a zero count are a valid empty packet, while the two bytes above lack a
    // complete header.
    EXPECT_EQ(q::media::read_system_audio_packet(std::vector<std::uint8_t>{4, 0, 0})->size(), 0u);
    // The count holds at most 65 535.
    const std::vector<std::int16_t> many(70000, 7);
    // Without the cap, 70000 would wrap in the 16-bit count to 4464 and disagree with the data;
    // instead the samples past 65535 are left out.
    const auto capped = q::media::system_audio_packet(many);
    EXPECT_EQ(capped.size(), 3u + 2u * 65535u);
    EXPECT_EQ(capped[1], 0xff);
    EXPECT_EQ(capped[2], 0xff);
}

// Input frames a device rate needs for one 480-sample packet (44.1 kHz takes samples at a
// fractional stride, so about 882).
TEST(LoopbackCapture, PacketsComeEvery480SamplesAt24kHz) {
    struct Case {
        std::uint32_t rate;
        int frames_low, frames_high;
    };
    for (const auto& c : std::vector<Case>{{48000, 960, 960}, {44100, 882, 883}, {24000, 480, 480}, {16000, 320, 321},
                                           {8000, 160, 161}}) {
        SCOPED_TRACE(c.rate);
        Capture cap(c.rate);
        int frames = 0;
        std::vector<std::vector<std::uint8_t>> packets;
        // The limit ends the loop if no packet ever comes; it is about twice the 960 frames of the
        // hungriest case.
        while (packets.empty() && frames < 2000) {
            cap.capture.push_sample(0.5f);
            ++frames;
            packets = cap.sent();
        }
        EXPECT_GE(frames, c.frames_low);
        EXPECT_LE(frames, c.frames_high);
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].size(), 963u);
        const auto samples = q::media::read_system_audio_packet(packets[0]);
        // 0.5 * 32767 = 16383.5 is cut to 16383. Checking both ends shows that a constant level
        // holds from the first sample, with no ramp up from zero.
        EXPECT_EQ(samples->front(), 16383);
        EXPECT_EQ(samples->back(), 16383);
    }
}

// Mended: a device slower than 24 kHz is interpolated up to it, so a tone keeps its pitch; the
// same tone from a 48 kHz device, decimated, is the reference.
TEST(LoopbackCapture, ATonesPitchSurvivesEveryDeviceRate) {
    for (const std::uint32_t rate : {8000u, 16000u, 22050u, 44100u, 48000u}) {
        SCOPED_TRACE(rate);
        Capture cap(rate);
        for (std::uint32_t i = 0; i < rate; ++i)  // one second of 1 kHz at half scale
            cap.capture.push_sample(0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / rate)));
        std::vector<std::int16_t> out;
        for (const auto& p : cap.sent()) {
            const auto s = q::media::read_system_audio_packet(p);
            out.insert(out.end(), s->begin(), s->end());
        }
        ASSERT_GE(out.size(), 23520u);  // 49 packets: one second at 24 kHz, less the last partial one
        int rises = 0;
        // One rise through zero is one cycle, so 0.98 s of 1 kHz gives about 980. The ASSERT above
        // has to stop the test first, since this loop reads 23520 samples without a bounds check.
        for (std::size_t i = 1; i < 23520; ++i) rises += out[i - 1] < 0 && out[i] >= 0;
        EXPECT_NEAR(rises, 980, 15) << "1 kHz over the 0.98 s sent";
        const auto peak = *std::max_element(out.begin(), out.end());
        // Half scale is about 16383; the bounds allow resampling to lose some five percent of the
        // peak but not to overshoot it.
        EXPECT_GT(peak, 15500);
        EXPECT_LE(peak, 16384);
    }
}

TEST(LoopbackCapture, SwitchedOffKeepsThePartialPacketAndStopDropsEverything) {
    Capture cap(24000);
    for (int i = 0; i < 300; ++i) cap.capture.push_sample(0.25f);
    cap.system_audio->store(false);
    // These would fill two packets if they were taken; none of them may show up later.
    for (int i = 0; i < 1000; ++i) cap.capture.push_sample(1.0f);
    EXPECT_TRUE(cap.sent().empty());
    cap.system_audio->store(true);
    for (int i = 0; i < 180; ++i) cap.capture.push_sample(-0.25f);
    auto packets = cap.sent();
    ASSERT_EQ(packets.size(), 1u);
    const auto samples = *q::media::read_system_audio_packet(packets[0]);
    // Sample 299 is the last one before the switch-off and 300 the first after it, so the two
    // stretches join directly. 0.25 * 32767 = 8191.75 is cut towards zero on both signs.
    EXPECT_EQ(samples[299], 8191);
    EXPECT_EQ(samples[300], -8191);
    cap.stop->store(true);
    for (int i = 0; i < 1000; ++i) cap.capture.push_sample(0.25f);
    EXPECT_TRUE(cap.sent().empty());
}

TEST(LoopbackCapture, TheDataCallbackAveragesEachFrame) {
    struct Case {
        const char* name;
        SampleFormat format;
        std::uint16_t channels;
        std::vector<std::byte> block;
        std::int16_t first;
    };
    // In the short-frame case, two samples remain of a three-channel frame: (0.5 + 0.5) / 2 gives
    // 16383, where dividing by 3 would give 10922.
    const std::vector<Case> cases{
        {"stereo I16 opposite samples give 0", SampleFormat::I16, 2, q::testing::bytes_of<std::int16_t>({32767, -32767}), 0},
        {"stereo F32 full scale gives 32767", SampleFormat::F32, 2, q::testing::bytes_of<float>({1.0f, 1.0f}), 32767},
        {"no channels counts as one", SampleFormat::F32, 0, q::testing::bytes_of<float>({0.5f}), 16383},
        {"a short last frame is divided by its own length", SampleFormat::F32, 3, q::testing::bytes_of<float>({0.5f, 0.5f}), 16383},
        {"I16 is divided by 32767", SampleFormat::I16, 1, q::testing::bytes_of<std::int16_t>({-32768}), -32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Capture cap(24000);
        q::media::push_loopback_block(cap.capture, c.format, c.channels, c.block);
        // Each block yields one sample, so 479 zeros complete the packet and leave the averaged
        // value at its front.
        for (int i = 1; i < 480; ++i) cap.capture.push_sample(0.0f);
        const auto packets = cap.sent();
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(q::media::read_system_audio_packet(packets[0])->front(), c.first);
    }
    // Formats the loopback does not open give nothing.
    Capture cap(24000);
    // 480 one-sample blocks would make a full packet if U16 were taken, so silence here means
    // dropped data and not merely a partial packet.
    for (int i = 0; i < 480; ++i)
        q::media::push_loopback_block(cap.capture, SampleFormat::U16, 1, q::testing::bytes_of<std::uint16_t>({65535}));
    EXPECT_TRUE(cap.sent().empty());
}

}  // namespace
