// The sound player thread on the real device layer: what the default sink's monitor hears after
// each request. The built-in message sound is one 0.26 s chime; the ringtone one 0.6 s ring
// every 1.6 s.
#include <fstream>
#include <future>
#include <iterator>

#include "devices_fixture.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "media/devices/sound_player.hpp"
#include "media/voice_note.hpp"
#include "platform/sound_requests.hpp"

namespace q = quorvane;
using q::testing::Burst;
using q::testing::pulse;
using q::testing::pump_until;
using namespace std::chrono_literals;

namespace {

class SoundPlayer : public q::testing::PulseTest {
protected:
    void SetUp() override {
        PulseTest::SetUp();
        if (IsSkipped()) return;
        q::platform::install_sound_player(q::media::start_sound_player);
    }
    void TearDown() override {
        q::platform::stop_ringtone();
        pump_until([] { return pulse->playing_streams() == 0; });
    }

    // Records the monitor for `seconds` while `act` runs from 100 ms in; the stretches of sound.
    std::vector<Burst> heard(double seconds, const std::function<void()>& act) {
        return q::testing::bursts(q::testing::as_float(pulse->record("speakers.monitor", seconds, act)), 24000);
    }
};

std::string describe_bursts(const std::vector<Burst>& bursts) {
    std::string out;
    for (const auto& b : bursts) out += std::to_string(b.start_ms) + "-" + std::to_string(b.end_ms) + " ";
    return out;
}

TEST_F(SoundPlayer, AMessageSoundPlaysOnceAndItsVoiceGoes) {
    const auto bursts = heard(1.5, [] { q::platform::request_message_sound(); });
    ASSERT_EQ(bursts.size(), 1u) << describe_bursts(bursts);
    // Its two notes (0.26 s in all), as long as they are loud enough to count.
    EXPECT_GE(bursts[0].end_ms - bursts[0].start_ms, 100) << describe_bursts(bursts);
    EXPECT_LE(bursts[0].end_ms - bursts[0].start_ms, 320) << describe_bursts(bursts);
    EXPECT_TRUE(pump_until([] { return pulse->playing_streams() == 0; }));
}

// The shipped 800 ms: a second request 500 ms after the first is swallowed, a third 900 ms
// after the first plays.
TEST_F(SoundPlayer, MessageSoundsAreThrottledTo800ms) {
    std::this_thread::sleep_for(900ms);  // clear of an earlier test's accepted sound
    const auto bursts = heard(2.2, [] {
        q::platform::request_message_sound();
        std::this_thread::sleep_for(500ms);
        q::platform::request_message_sound();
        std::this_thread::sleep_for(400ms);
        q::platform::request_message_sound();
    });
    ASSERT_EQ(bursts.size(), 2u) << describe_bursts(bursts);
    // The player's own delay differs from sound to sound; 500 ms is what a wrong gate gives.
    EXPECT_NEAR(bursts[1].start_ms - bursts[0].start_ms, 900, 150) << describe_bursts(bursts);
}

TEST_F(SoundPlayer, TheRingtoneLoopsUntilStoppedAndAStartReplacesIt) {
    const auto ringing = heard(3.9, [] { q::platform::play_ringtone(); });
    ASSERT_GE(ringing.size(), 3u) << describe_bursts(ringing);
    EXPECT_NEAR(ringing[1].start_ms - ringing[0].start_ms, 1600, 100) << describe_bursts(ringing);
    EXPECT_NEAR(ringing[2].start_ms - ringing[1].start_ms, 1600, 100) << describe_bursts(ringing);
    EXPECT_NEAR(ringing[0].end_ms - ringing[0].start_ms, 600, 100) << describe_bursts(ringing);

    // Started again twice: one ringtone, not three layered.
    q::platform::play_ringtone();
    q::platform::play_ringtone();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(pump_until([] { return pulse->playing_streams() == 1; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(pulse->playing_streams(), 1);

    q::platform::stop_ringtone();
    EXPECT_TRUE(pump_until([] { return pulse->playing_streams() == 0; }));
    const auto after = heard(2.0, [] { q::platform::stop_ringtone(); });  // a second stop does nothing
    EXPECT_TRUE(after.empty()) << describe_bursts(after);
}

// A clip given as bytes plays once; a second one cuts the first off; the ringtone and a clip
// play side by side, and stopping the ringtone leaves the clip.
TEST_F(SoundPlayer, ClipsPlayOneAtATime) {
    std::vector<std::int16_t> tone(48000);  // two seconds of 500 Hz at 24 kHz
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(12000 * std::sin(2 * 3.14159265358979 * 500.0 * static_cast<double>(i) / 24000));
    const auto long_clip = q::media::voice_note_wav(tone, 24000);
    const auto short_clip = q::media::voice_note_wav(std::span(tone).first(2400), 24000);  // 0.1 s

    const auto once = heard(3.0, [&] { q::platform::play_sound_clip(long_clip); });
    ASSERT_EQ(once.size(), 1u) << describe_bursts(once);
    EXPECT_NEAR(once[0].end_ms - once[0].start_ms, 2000, 80) << describe_bursts(once);

    const auto cut = heard(2.5, [&] {
        q::platform::play_sound_clip(long_clip);
        std::this_thread::sleep_for(400ms);
        q::platform::play_sound_clip(short_clip);
    });
    ASSERT_FALSE(cut.empty());
    EXPECT_LT(cut.back().end_ms - cut.front().start_ms, 800) << "the first clip went on: " << describe_bursts(cut);

    q::platform::play_sound_clip(long_clip);
    q::platform::play_ringtone();
    EXPECT_TRUE(pump_until([] { return pulse->playing_streams() == 2; }));
    q::platform::stop_ringtone();
    EXPECT_TRUE(pump_until([] { return pulse->playing_streams() == 1; }));

    // Bytes that are no audio file stop the clip that plays and play nothing.
    q::platform::play_sound_clip({'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
    EXPECT_TRUE(pump_until([] { return pulse->playing_streams() == 0; }));
}

// Fetched audio of the other kinds goes through Qt's decoder: one second of 500 Hz in each.
TEST_F(SoundPlayer, OggFlacAndMp3ClipsPlayThroughTheDecoder) {
    for (const char* name : {"tone.ogg", "tone.flac", "tone.mp3"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(QUORVANE_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
        const std::vector<std::uint8_t> clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(clip.size(), 1000u);
        const auto recorded = pulse->record("speakers.monitor", 2.5, [&] { q::platform::play_sound_clip(clip); });
        const auto samples = q::testing::as_float(recorded);
        const auto bursts = q::testing::bursts(samples, 24000);
        ASSERT_EQ(bursts.size(), 1u) << describe_bursts(bursts);
        EXPECT_NEAR(bursts[0].end_ms - bursts[0].start_ms, 1000, 100) << describe_bursts(bursts);
        const std::vector<float> tone(samples.begin() + bursts[0].start_ms * 24 + 2400,
                                      samples.begin() + bursts[0].end_ms * 24 - 2400);
        EXPECT_NEAR(q::testing::crossing_frequency(tone, 24000), 500.0, 10.0);
    }
}

}  // namespace
