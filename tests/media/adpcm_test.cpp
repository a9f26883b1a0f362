// The voice codec: packet layout and limits, codes checked against an independent IMA coder,
// and what survives a round trip.
#include "media/audio/adpcm.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "media/audio_signals.hpp"

namespace quorvane::media {
namespace {

// Despite the name this is a sine: it starts at 0, peaks near 9000 and repeats about every 126
// samples (2π / 0.05), well inside the 16-bit range.
std::vector<std::int16_t> ramp(std::size_t n) {
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::int16_t>(std::lround(9000.0 * std::sin(0.05 * static_cast<double>(i))));
    return out;
}

TEST(Adpcm, PacketSizeFollowsTheSampleCount) {
    struct Case {
        std::size_t samples, bytes, decoded;
    };
    // Two samples share a byte behind the 4-byte header, and an odd count is rounded up: 481
    // samples take 4 + 241 = 245 bytes and decode to 482.
    for (const Case c : {Case{0, 4, 0}, Case{1, 5, 2}, Case{480, 244, 480}, Case{481, 245, 482}, Case{1920, 964, 1920}}) {
        SCOPED_TRACE(c.samples);
        AdpcmState state;
        const auto samples = ramp(c.samples);
        const auto packet = adpcm_encode(state, samples);
        ASSERT_EQ(packet.size(), c.bytes);
        EXPECT_EQ(packet[0], adpcm_magic);
        // With an odd count the last byte carries one code in its low nibble and nothing in its
        // high one.
        if (c.samples % 2 == 1) {
            EXPECT_EQ(packet.back() >> 4, 0) << "the padding nibble is 0";
        }
        const auto decoded = adpcm_decode(packet);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->size(), c.decoded);
        if (c.samples > 0) {
            // Indexed by the sample count rather than back(), because an odd count decodes one
            // extra sample: for 481 the last real one is at index 480 and the padding at 481.
            EXPECT_EQ((*decoded)[c.samples - 1], state.predictor) << "the last real sample is the coder's state";
        }
    }
}

TEST(Adpcm, DecoderTakesOnlyItsOwnPackets) {
    struct Case {
        std::size_t length;
        std::uint8_t first;
        bool taken;
    };
    for (const Case c : {Case{0, 0xA7, false}, Case{3, 0xA7, false}, Case{4, 0xA7, true}, Case{244, 0xA7, true},
                         Case{964, 0xA7, true}, Case{965, 0xA7, false}, Case{244, 0xA6, false}, Case{4, 0x00, false}}) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes starting " << int{c.first});
        std::vector<std::uint8_t> packet(c.length, 0x5C);
        if (!packet.empty()) packet[0] = c.first;
        // The filler 0x5C is 92, above the highest step index of 88, so the header's index byte is
        // set to 40. That keeps this table about length and first byte alone.
        if (packet.size() > 3) packet[3] = 40;
        const auto decoded = adpcm_decode(packet);
        ASSERT_EQ(decoded.has_value(), c.taken);
        if (c.taken) {
            EXPECT_EQ(decoded->size(), 2 * (c.length - 4));
        }
    }
}

// The packet grows by one byte a turn and is decoded before the push, so its size equals length at
// each check. The loop runs one past the maximum so that the upper refusal is met too.
TEST(Adpcm, EveryLengthTheDecoderTakesDecodesWhole) {
    std::uint32_t seed = 99;
    std::vector<std::uint8_t> packet;
    for (std::size_t length = 0; length <= adpcm_max_packet_bytes + 1; ++length) {
        const auto decoded = adpcm_decode(packet);
        ASSERT_EQ(decoded.has_value(), length >= adpcm_header_bytes && length <= adpcm_max_packet_bytes) << length;
        if (decoded) {
            ASSERT_EQ(decoded->size(), 2 * (length - adpcm_header_bytes));
        }
        // A fixed seed makes each run use the same bytes. The unsigned product wraps at 32 bits by
        // definition, and the top byte of the result is the one taken.
        seed = seed * 1664525u + 1013904223u;
        // The first byte pushed must be the magic, or every later length would be refused.
        packet.push_back(packet.empty() ? adpcm_magic : static_cast<std::uint8_t>(seed >> 24));
    }
}

TEST(Adpcm, StepIndexAboveTheTableReadsAsItsLastEntry) {
    AdpcmState state{.predictor = -1200, .step_index = 88};
    auto packet = adpcm_encode(state, ramp(480));
    const auto as_88 = adpcm_decode(packet);
    // Byte 3 holds the step index, written as 88 by the encoder. Only this byte changes, so both
    // decodes run over the same codes and any difference comes from how the index is read.
    packet[3] = 200;
    const auto as_200 = adpcm_decode(packet);
    ASSERT_TRUE(as_88 && as_200);
    EXPECT_EQ(*as_88, *as_200);
}

TEST(Adpcm, EachPacketDecodesAloneFromItsHeader) {
    AdpcmState state;
    const auto signal = ramp(960);
    const auto first = adpcm_encode(state, std::span(signal).first(480));
    // adpcm_encode advances the state it is given, so the state between the packets has to be
    // copied before the second call.
    const AdpcmState between = state;
    const auto second = adpcm_encode(state, std::span(signal).subspan(480));

    // The second header repeats the state the first packet ended in.
    EXPECT_EQ(static_cast<std::int16_t>(second[1] | second[2] << 8), between.predictor);
    EXPECT_EQ(second[3], between.step_index);

    // Decoding the second alone (the first lost) gives what the encoder reconstructed.
    const auto alone = adpcm_decode(second);
    ASSERT_TRUE(alone);
    // Coding the same samples from the copied state must give the same bytes, which shows that a
    // packet depends on nothing but its start state and its samples.
    AdpcmState again = between;
    const auto recoded = adpcm_encode(again, std::span(signal).subspan(480));
    EXPECT_EQ(recoded, second);
    // 480 is even, so there is no padding sample and back() is the last real one.
    EXPECT_EQ(alone->back(), state.predictor);
}

TEST(Adpcm, FullScaleInputStaysInRange) {
    for (const std::int16_t high : {std::int16_t{32767}, std::int16_t{-32768}}) {
        std::vector<std::int16_t> signal(1920);
        // -1 - high is the opposite extreme, 32767 giving -32768 and the reverse. It is computed
        // as int, so it can't overflow, and the signal swings the full range at every sample.
        for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = i % 2 == 0 ? high : static_cast<std::int16_t>(-1 - high);
        AdpcmState state;
        // The state carries over the four packets of 480 samples, so any drift out of range would
        // have time to build up.
        for (std::size_t at = 0; at < signal.size(); at += 480) {
            const auto packet = adpcm_encode(state, std::span(signal).subspan(at, 480));
            EXPECT_GE(state.predictor, -32768);
            EXPECT_LE(state.predictor, 32767);
            EXPECT_GE(state.step_index, 0);
            EXPECT_LE(state.step_index, 88);
            EXPECT_TRUE(adpcm_decode(packet));
        }
    }
}

// Vectors of an independent IMA coder (audioop of Python 3.11), written by
// tests/fixtures/adpcm/make_vectors.py: the input of each frame, the state before it, audioop's
// codes one per sample, and audioop's decoding of them.
struct VectorFrame {
    std::int32_t predictor = 0, index = 0;
    std::vector<std::int16_t> in, out;
    std::vector<std::uint8_t> codes;
};
struct VectorCase {
    std::string name;
    std::vector<VectorFrame> frames;
    std::int32_t end_predictor = 0, end_index = 0;
};

// Each sample is four hex digits, most significant first. Going through uint16_t keeps the bit
// pattern, so "ffff" becomes -1. A tail of fewer than four digits is ignored.
std::vector<std::int16_t> hex_samples(const std::string& hex) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
        out.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(std::stoul(hex.substr(i, 4), nullptr, 16))));
    }
    return out;
}

// The first word of each line chooses what it does: "case" opens a case, "start" opens a frame in
// the newest case, and the data lines fill the newest frame. The order in the file therefore
// matters, since back() needs an element to exist. Lines with other words are skipped, and a file
// that can't be opened gives an empty list, which both callers catch with an assertion.
std::vector<VectorCase> read_vectors() {
    std::ifstream file(QUORVANE_ADPCM_VECTORS);
    std::vector<VectorCase> cases;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "case") {
            cases.emplace_back();
            in >> cases.back().name;
        } else if (word == "start") {
            cases.back().frames.emplace_back();
            in >> cases.back().frames.back().predictor >> cases.back().frames.back().index;
        } else if (word == "in" || word == "out" || word == "code") {
            std::string hex;
            in >> hex;
            VectorFrame& f = cases.back().frames.back();
            if (word == "in") f.in = hex_samples(hex);
            if (word == "out") f.out = hex_samples(hex);
            if (word == "code") {
                // One hex digit is one 4-bit code, so this list has an entry per sample, unlike
                // the packet, which holds two per byte.
                for (const char c : hex) f.codes.push_back(static_cast<std::uint8_t>(std::stoul(std::string(1, c), nullptr, 16)));
            }
        } else if (word == "end") {
            in >> cases.back().end_predictor >> cases.back().end_index;
        }
    }
    return cases;
}

TEST(Adpcm, CodesMatchAnIndependentImaCoder) {
    const auto cases = read_vectors();
    // Without this count a missing vector file would leave the loop with nothing to compare and
    // the test would pass.
    ASSERT_EQ(cases.size(), 6u) << "vector file " << QUORVANE_ADPCM_VECTORS;
    for (const VectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One state runs through all frames of a case and is never reset from the file, so the two
        // checks in the loop prove that the previous frame ended where the independent coder did.
        AdpcmState state;
        std::size_t frame_number = 0;
        for (const VectorFrame& f : c.frames) {
            SCOPED_TRACE(frame_number++);
            ASSERT_EQ(state.predictor, f.predictor);
            ASSERT_EQ(state.step_index, f.index);
            const auto packet = adpcm_encode(state, f.in);
            std::vector<std::uint8_t> codes;
            for (std::size_t i = adpcm_header_bytes; i < packet.size(); ++i) {
                codes.push_back(packet[i] & 0x0F);  // ours: earlier sample low
                codes.push_back(packet[i] >> 4);
            }
            // Unpacking yields an even number of codes; cutting to the input length drops the
            // padding code of an odd frame.
            codes.resize(f.in.size());
            ASSERT_EQ(codes, f.codes);
            const auto decoded = adpcm_decode(packet);
            ASSERT_TRUE(decoded);
            // Only the first out.size() samples are compared, because an odd frame decodes to one
            // more.
            ASSERT_EQ(std::vector<std::int16_t>(decoded->begin(), decoded->begin() + static_cast<std::ptrdiff_t>(f.out.size())), f.out);
        }
        EXPECT_EQ(state.predictor, c.end_predictor);
        EXPECT_EQ(state.step_index, c.end_index);
    }
}

// Sums signal and error power over whole frames, with the encoder's state carried from one to the
// next; a shorter tail is left out. A signal with no whole frame has zero power and gives minus
// infinity, which fails any lower bound.
double snr_db(std::span<const std::int16_t> signal) {
    AdpcmState state;
    double power = 0.0, error = 0.0;
    for (std::size_t at = 0; at + adpcm_frame_samples <= signal.size(); at += adpcm_frame_samples) {
        const auto frame = signal.subspan(at, adpcm_frame_samples);
        const auto decoded = adpcm_decode(adpcm_encode(state, frame));
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const double s = frame[i], e = s - (*decoded)[i];
            power += s * s;
            error += e * e;
        }
    }
    // The floor of 1.0 avoids dividing by zero when the decoding is exact. A signal power 100
    // times the error power gives 10 * log10(100) = 20 dB.
    return 10.0 * std::log10(power / std::max(error, 1.0));
}

TEST(Adpcm, RoundTripKeepsTheSignal) {
    // IMA's 4 bits a sample give a little over 20 dB on speech and more on a clean tone.
    const auto cases = read_vectors();
    const auto speech = std::find_if(cases.begin(), cases.end(), [](const VectorCase& c) { return c.name == "speech_like"; });
    // Stops the test before the iterator is dereferenced if the vectors hold no such case.
    ASSERT_NE(speech, cases.end());
    std::vector<std::int16_t> voice;
    // The frames are joined into one signal because snr_db cuts its own frames.
    for (const VectorFrame& f : speech->frames) voice.insert(voice.end(), f.in.begin(), f.in.end());
    EXPECT_GT(snr_db(voice), 20.0);

    // 25 dB means an error power below about 1/316 of the signal's, against 1/100 for the speech
    // bound above.
    EXPECT_GT(snr_db(test::tone16(1000.0, voice_rate, 24000, 0.5)), 25.0);
    EXPECT_GT(snr_db(test::tone16(300.0, voice_rate, 24000, 0.05)), 25.0);
}

}  // namespace
}  // namespace quorvane::media
