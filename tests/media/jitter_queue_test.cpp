// The receive road below the devices, on a virtual clock: a peer's tone coded and framed as RTP
// every 20 ms, arriving with delays of its own, decoded into the speaker buffer by the receive
// step, and taken by a speaker that reads a block at a time. What the listener would hear is
// measured in 10 ms windows: which carry the tone, the longest gap, the delay and every click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "media/audio/adpcm.hpp"
#include "media/audio/pitch_repeat.hpp"
#include "media/audio/speaker_buffer.hpp"
#include "media/audio_signals.hpp"
#include "media/call/call_media_tasks.hpp"

namespace quorvane::media {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

constexpr double tone_hz = 440.0, tone_level = 0.5;

// What reached the speaker, at 24 kHz, in 16-bit units.
struct Heard {
    std::vector<float> samples;
    JitterStats stats;
    std::size_t last_depth = 0;
    std::vector<std::size_t> depths;  // the queue's depth after each read

    static constexpr std::size_t window = 240;
    //! Whether the 10 ms window `w` carries the tone (at least half its level).
    bool carries(std::size_t w) const {
        double sum = 0.0;
        for (std::size_t i = w * window; i < (w + 1) * window; ++i) sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / window) / 32767.0 > 0.5 * tone_level / std::sqrt(2.0);
    }
    std::size_t windows() const { return samples.size() / window; }
    //! The share of windows from `from` on that carry the tone, and the longest run without it (ms).
    std::pair<double, int> continuity(std::size_t from) const {
        std::size_t carried = 0, run = 0, longest = 0;
        for (std::size_t w = from; w < windows(); ++w) {
            if (carries(w)) {
                ++carried;
                run = 0;
            } else {
                longest = std::max(longest, ++run);
            }
        }
        return {double(carried) / double(windows() - from), int(longest * 10)};
    }
    //! The largest step between two samples, as a share of full scale, from 100 ms after the
    //! first sound on: the coder's first packets climb to the tone's level.
    double largest_step() const {
        const auto first = std::find_if(samples.begin(), samples.end(), [](float v) { return v != 0.0f; });
        return largest_step_from(std::size_t(first - samples.begin()) + 2400);
    }
    double largest_step_from(std::size_t from) const {
        double step = 0.0;
        for (std::size_t i = std::max<std::size_t>(from, 1); i < samples.size(); ++i)
            step = std::max(step, std::fabs(double(samples[i]) - samples[i - 1]) / 32767.0);
        return step;
    }
};

// The tone's largest step at 24 kHz: a click is a step well beyond it.
const double tone_step = 2.0 * std::sin(std::numbers::pi * tone_hz / 24000.0) * tone_level;

struct Road {
    //! Each packet's delay on the way; none drops it. Packets arrive in order.
    std::function<std::optional<microseconds>(std::size_t packet)> delay = [](std::size_t) { return microseconds(1000); };
    std::size_t read = 240;  // what the speaker takes at once, 24 kHz samples
    //! Whether the speaker reads at `t`; while it does not, the device plays nothing of ours.
    std::function<bool(microseconds)> reads = [](microseconds) { return true; };
    double seconds = 4.0;

    Heard run() const {
        SpeakerBuffer buffer;
        ReceiveState state;
        AdpcmState coder;
        RtpSendState rtp;
        struct Arrival {
            microseconds at;
            std::vector<std::uint8_t> packet;
        };
        std::vector<Arrival> arrivals;
        const auto packets = std::size_t(seconds * 50);
        for (std::size_t k = 0; k < packets; ++k) {
            const auto tone = test::tone16(tone_hz, 24000, adpcm_frame_samples, tone_level);
            std::vector<std::int16_t> frame(tone.size());
            // The tone runs on from packet to packet.
            for (std::size_t i = 0; i < frame.size(); ++i)
                frame[i] = std::int16_t(std::lround(32767.0 * tone_level *
                                                    std::sin(2.0 * std::numbers::pi * tone_hz * double(k * 480 + i) / 24000.0)));
            auto packet = next_rtp_packet(rtp, adpcm_encode(coder, frame));
            // In order, as the connection's own reordering hands them on: a late packet holds
            // back the ones behind it.
            const auto d = delay(k);
            if (!d) continue;
            const auto at = std::max(microseconds(k * 20'000) + *d, arrivals.empty() ? microseconds(0) : arrivals.back().at);
            arrivals.push_back({at, std::move(packet)});
        }
        Heard heard;
        const auto start = std::chrono::steady_clock::time_point{} + 1h;
        const auto read_every = microseconds(std::int64_t(read) * 1'000'000 / 24'000);
        std::size_t next = 0;
        std::vector<float> block(read);
        for (microseconds t{0}; t < microseconds(std::int64_t(seconds * 1e6)); t += read_every) {
            for (; next < arrivals.size() && arrivals[next].at <= t; ++next)
                receive_voice_packet(state, arrivals[next].packet, buffer, call_peer, std::nullopt, 0.0f, start + arrivals[next].at);
            if (reads(t)) {
                speaker_take_block(buffer, block);
                heard.samples.insert(heard.samples.end(), block.begin(), block.end());
            }
            heard.depths.push_back(speaker_depth(buffer, call_peer));
        }
        heard.stats = speaker_stats(buffer, call_peer).value_or(JitterStats{});
        heard.last_depth = speaker_depth(buffer, call_peer);
        return heard;
    }
};

TEST(JitterQueue, PlayoutNeverRunsDryAtAnyReadSizeOrSteadyJitter) {
    struct Case {
        const char* name;
        std::size_t read;
        int jitter_ms;  // each packet late by up to this much, at random
    };
    const Case cases[] = {
        {"calm loopback, 10 ms reads", 240, 1},  {"calm loopback, 5 ms reads", 120, 1},
        {"85 ms reads", 2040, 1},               {"20 ms reads, 15 ms jitter", 480, 15},
        {"10 ms reads, 40 ms jitter", 240, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        Road road;
        road.read = c.read;
        road.delay = [&](std::size_t) { return microseconds(std::uniform_int_distribution<int>(0, c.jitter_ms * 1000)(random)); };
        const Heard heard = road.run();
        // After the first half second, which fills the queue and learns the jitter.
        const auto [share, gap] = heard.continuity(50);
        EXPECT_GE(share, 0.995);
        EXPECT_LE(gap, 20);
        EXPECT_LE(heard.largest_step(), tone_step * 1.3) << "no click anywhere";
        // The queue holds what the reads and the jitter need, not more.
        const double ms = double(heard.last_depth) / 24.0;
        EXPECT_LE(ms, 20.0 + double(c.read) / 24.0 + 4.0 * c.jitter_ms + 25.0);
    }
}

TEST(JitterQueue, LostPacketsAreCoveredWithoutAClickOrAGapAndTheVoiceGoesOnInItsPlace) {
    // On a calm road the queue runs dry before the next packet and covers what it takes for late
    // voice, until the next packet shows the voice was lost; on a jittery one it is deep enough
    // to learn of the loss from the next packet and covers it then. Either way the cover stands
    // for the lost time, and the voice after it plays where it belongs.
    struct Case {
        int jitter_ms;
        std::size_t lost;
        int longest_gap_ms;
    };
    // The cover holds the tone's level for 10 ms and falls a fifth every 10 ms: the windows of
    // its last fifths are below half the tone's level.
    for (const Case c : {Case{1, 1, 0}, Case{1, 2, 10}, Case{1, 3, 30}, Case{30, 1, 0}, Case{30, 2, 10}}) {
        SCOPED_TRACE(std::to_string(c.jitter_ms) + " ms jitter, lost " + std::to_string(c.lost));
        std::mt19937 random(11);
        Road road;
        road.delay = [&](std::size_t k) -> std::optional<microseconds> {
            const auto d = microseconds(std::uniform_int_distribution<int>(0, c.jitter_ms * 1000)(random));
            if (k >= 100 && k < 100 + c.lost) return std::nullopt;
            return d;
        };
        const Heard heard = road.run();
        EXPECT_EQ(heard.stats.lost_packets, c.lost);
        EXPECT_LE(heard.largest_step(), tone_step * 1.3);
        const auto [share, gap] = heard.continuity(50);
        EXPECT_LE(gap, c.longest_gap_ms);
        // The delay is what it was before the loss: nothing was added for voice that never came.
        // The loss is at 2 s; a packet's worth of the queue comes and goes between reads.
        const auto deepest = [&](std::size_t from_read) {
            return double(*std::max_element(heard.depths.begin() + std::ptrdiff_t(from_read),
                                            heard.depths.begin() + std::ptrdiff_t(from_read + 50))) / 24.0;
        };
        EXPECT_LE(deepest(250), deepest(140) + 2.5);
    }
}

TEST(JitterQueue, AStallFadesOutThenTheDelayComesBackDownWhenCalm) {
    Road road;
    road.seconds = 8.0;
    // At 2 s the network holds everything for 300 ms and then delivers it at once.
    road.delay = [](std::size_t k) {
        const auto sent = microseconds(k * 20'000);
        const auto held = microseconds(2'300'000);
        return sent >= 2s && sent < held ? held - sent : microseconds(1000);
    };
    const Heard heard = road.run();
    EXPECT_GE(heard.stats.underruns, 1u);
    EXPECT_LE(heard.largest_step(), tone_step * 1.3) << "the fade-out and the restart are smooth";
    // The burst left a backlog; calm again, the queue cuts it out pitch period by pitch period.
    EXPECT_GT(heard.stats.cuts, 0u);
    EXPECT_LE(double(heard.last_depth) / 24.0, 20.0 + 10.0 + 5.0 + 25.0);
    // The last seconds carry the tone at its own pitch.
    std::vector<double> tail(heard.samples.end() - 48000, heard.samples.end());
    for (double& v : tail) v /= 32767.0;
    EXPECT_NEAR(test::frequency(tail, 24000), tone_hz, 1.0);
    EXPECT_GE(heard.continuity(400).first, 0.999);
}

TEST(JitterQueue, ASpeakerThatStallsGoesOnAtItsLevelNotBehind) {
    // The device takes nothing from 2.0 to 2.3 s (a sound server that starts late or stalls),
    // while the voice keeps coming.
    Road road;
    road.reads = [](microseconds t) { return t < 2s || t >= 2300ms; };
    const Heard heard = road.run();
    // At its first read back it is at its level again, not 300 ms behind.
    const std::size_t back = 2300 / 10;
    EXPECT_LE(double(heard.depths.at(back)) / 24.0, 20.0 + 10.0 + 5.0 + 10.0);
    EXPECT_GT(double(heard.depths.at(back - 1)) / 24.0, 80.0) << "it had piled up";
    // And it goes on smoothly from where the device left off: the step at the join is no click.
    const std::size_t resumed = 200 * 240;
    EXPECT_LE(heard.largest_step_from(resumed + 1), tone_step * 1.3);
    EXPECT_GE(heard.continuity(50).first, 0.99);
}

TEST(PitchRepeat, FindsTheWholePeriodsOfATone) {
    struct Case {
        double hz;
        std::size_t lag;
    };
    // 24 kHz over the frequency, or the first whole number of periods that lands on a sample.
    for (const Case c : {Case{200.0, 120}, Case{400.0, 60}, Case{300.0, 80}, Case{480.0, 100}}) {
        const auto x = test::tone(c.hz, 24000, 600, 0.5 * 32767);
        EXPECT_EQ(repeat_lag_at_end(x), c.lag) << c.hz;
        EXPECT_EQ(repeat_lag_at_start(x), c.lag) << c.hz;
    }
    const std::vector<float> silence(600, 0.0f);
    EXPECT_EQ(repeat_lag_at_end(silence), longest_repeat_lag);
    EXPECT_EQ(repeat_lag_at_start(std::span(silence).first(100)), 0u) << "too short to cut from";
}

}  // namespace
}  // namespace quorvane::media
