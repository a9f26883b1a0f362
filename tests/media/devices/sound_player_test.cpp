// The sound player thread on the real device layer: what the default sink's monitor hears after
// each request. The built-in message sound is one 0.26 s chime; the ringtone one 0.6 s ring
// every 1.6 s.
#include <fstream>
#include <sstream>
#include <map>
#include <future>
#include <iterator>

#include "devices_fixture.hpp"
#include "media/devices/audio_device_list.hpp"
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
    const auto bursts = heard(1.5, [] { q::platform::request_message_sound(std::nullopt); });
    ASSERT_EQ(bursts.size(), 1u) << describe_bursts(bursts);
    // Its two notes (0.26 s in all), as long as they are loud enough to count.
    EXPECT_GE(bursts[0].end_ms - bursts[0].start_ms, 100) << describe_bursts(bursts);
    EXPECT_LE(bursts[0].end_ms - bursts[0].start_ms, 320) << describe_bursts(bursts);
    EXPECT_TRUE(pump_until([] { return pulse->playing_streams() == 0; }));
}

// The shipped 800 ms through the process-wide gate: a request made once the first sound (0.26 s)
// is over but inside its window is swallowed; one made when the window has passed plays. What
// the gate must do is read from when each request was made, not from how long a sleep lasted.
// (The gate's own cases, its clock given, are in message_sound_gate_test.cpp.)
TEST_F(SoundPlayer, MessageSoundsAreThrottledTo800ms) {
    using Clock = std::chrono::steady_clock;
    constexpr auto period = q::platform::message_sound_period;
    // Every request of an earlier case was made before this: the window it opened has passed.
    std::this_thread::sleep_for(period);
    Clock::time_point asked, first, second, third;
    bool inside = false;
    const auto bursts = heard(3.0, [&] {
        asked = Clock::now();
        q::platform::request_message_sound(std::nullopt);
        first = Clock::now();  // the window opened between `asked` and this
        std::this_thread::sleep_until(first + 500ms);
        q::platform::request_message_sound(std::nullopt);
        second = Clock::now();
        // On a machine that slept past the window the second request plays, and the third waits
        // out the window the second opened.
        inside = second - asked < period;
        std::this_thread::sleep_until((inside ? first : second) + period);
        third = Clock::now();
        q::platform::request_message_sound(std::nullopt);
    });
    const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    ASSERT_EQ(bursts.size(), inside ? 2u : 3u)
        << "second request " << ms(second - asked) << " ms after the first; " << describe_bursts(bursts);
    // The player's own delay differs from sound to sound by less than this; a second sound that
    // played would start the last burst about 500 ms after the first.
    EXPECT_NEAR(bursts.back().start_ms - bursts[0].start_ms, ms(third - first), 150) << describe_bursts(bursts);
}

TEST_F(SoundPlayer, TheRingtoneLoopsUntilStoppedAndAStartReplacesIt) {
    const auto ringing = heard(3.9, [] { q::platform::play_ringtone(std::nullopt); });
    ASSERT_GE(ringing.size(), 3u) << describe_bursts(ringing);
    EXPECT_NEAR(ringing[1].start_ms - ringing[0].start_ms, 1600, 100) << describe_bursts(ringing);
    EXPECT_NEAR(ringing[2].start_ms - ringing[1].start_ms, 1600, 100) << describe_bursts(ringing);
    EXPECT_NEAR(ringing[0].end_ms - ringing[0].start_ms, 600, 100) << describe_bursts(ringing);

    // Started again twice: one ringtone, not three layered.
    q::platform::play_ringtone(std::nullopt);
    q::platform::play_ringtone(std::nullopt);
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

    const auto once = heard(3.0, [&] { q::platform::play_sound_clip(long_clip, std::nullopt); });
    ASSERT_EQ(once.size(), 1u) << describe_bursts(once);
    EXPECT_NEAR(once[0].end_ms - once[0].start_ms, 2000, 80) << describe_bursts(once);

    const auto cut = heard(2.5, [&] {
        q::platform::play_sound_clip(long_clip, std::nullopt);
        std::this_thread::sleep_for(400ms);
        q::platform::play_sound_clip(short_clip, std::nullopt);
    });
    ASSERT_FALSE(cut.empty());
    EXPECT_LT(cut.back().end_ms - cut.front().start_ms, 800) << "the first clip went on: " << describe_bursts(cut);

    q::platform::play_sound_clip(long_clip, std::nullopt);
    q::platform::play_ringtone(std::nullopt);
    EXPECT_TRUE(pump_until([] { return pulse->playing_streams() == 2; }));
    q::platform::stop_ringtone();
    EXPECT_TRUE(pump_until([] { return pulse->playing_streams() == 1; }));

    // Bytes that are no audio file stop the clip that plays and play nothing.
    q::platform::play_sound_clip({'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}, std::nullopt);
    EXPECT_TRUE(pump_until([] { return pulse->playing_streams() == 0; }));
}

// Fetched audio of the other kinds goes through Qt's decoder: one second of 500 Hz in each.
TEST_F(SoundPlayer, OggFlacAndMp3ClipsPlayThroughTheDecoder) {
    for (const char* name : {"tone.ogg", "tone.flac", "tone.mp3"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(QUORVANE_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
        const std::vector<std::uint8_t> clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(clip.size(), 1000u);
        const auto recorded = pulse->record("speakers.monitor", 2.5, [&] { q::platform::play_sound_clip(clip, std::nullopt); });
        const auto samples = q::testing::as_float(recorded);
        const auto bursts = q::testing::bursts(samples, 24000);
        ASSERT_EQ(bursts.size(), 1u) << describe_bursts(bursts);
        EXPECT_NEAR(bursts[0].end_ms - bursts[0].start_ms, 1000, 100) << describe_bursts(bursts);
        const std::vector<float> tone(samples.begin() + bursts[0].start_ms * 24 + 2400,
                                      samples.begin() + bursts[0].end_ms * 24 - 2400);
        EXPECT_NEAR(q::testing::crossing_frequency(tone, 24000), 500.0, 10.0);
    }
}

// The sinks the streams of the server play into, by name.
std::vector<std::string> sinks_playing() {
    std::map<std::string, std::string> names;  // index → name
    std::istringstream sinks(pulse->pactl("list short sinks").value_or(""));
    for (std::string index, name, rest; sinks >> index >> name && std::getline(sinks, rest);) names[index] = name;
    std::vector<std::string> out;
    std::istringstream inputs(pulse->pactl("list short sink-inputs").value_or(""));
    for (std::string index, sink, rest; inputs >> index >> sink && std::getline(inputs, rest);) out.push_back(names[sink]);
    return out;
}

// Each kind of sound plays on the speaker its request names, found by id among sinks that share
// the default sink's name: the message sound, the ringtone and a recorded note at once, each
// heard on a sink of its own and none on the default sink; then a fetched MP3 (Qt's decoder)
// plays into its own.
TEST_F(SoundPlayer, EachSoundPlaysOnTheSpeakerItNames) {
    q::testing::LoadedModules loaded;
    const std::vector<std::string> sinks{"chime_out", "ring_out", "note_out", "mp3_out"};
    for (const auto& sink : sinks)
        loaded.load("module-null-sink rate=48000 sink_name=" + sink + " sink_properties=device.description=Test_Speakers");
    const q::media::AudioDeviceList devices;
    ASSERT_TRUE(pump_until([&] { return devices.outputs().size() == sinks.size() + 1; }));
    std::vector<std::int16_t> tone(24000);  // one second of 500 Hz at 24 kHz
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(12000 * std::sin(2 * 3.14159265358979 * 500.0 * static_cast<double>(i) / 24000));
    const auto note = q::media::voice_note_wav(tone, 24000);
    std::this_thread::sleep_for(900ms);  // clear of an earlier test's accepted message sound

    // Every monitor side by side, the chime's with the requests run beside it.
    auto record = [](const std::string& sink, double seconds) {
        return std::async(std::launch::async, [sink, seconds] {
            return q::testing::bursts(q::testing::as_float(pulse->record(sink + ".monitor", seconds)), 24000);
        });
    };
    auto ring = record("ring_out", 2.5);
    auto noted = record("note_out", 2.5);
    auto quiet = record("speakers", 2.5);
    const auto chimed = q::testing::bursts(q::testing::as_float(pulse->record("chime_out.monitor", 2.0, [&] {
        q::platform::request_message_sound(std::string("chime_out"));
        q::platform::play_ringtone(std::string("ring_out"));
        q::platform::play_sound_clip(note, std::string("note_out"));
    })), 24000);
    EXPECT_EQ(chimed.size(), 1u) << describe_bursts(chimed);
    EXPECT_FALSE(ring.get().empty()) << "the ringtone is not heard on its sink";
    const auto note_bursts = noted.get();
    ASSERT_EQ(note_bursts.size(), 1u) << describe_bursts(note_bursts);
    EXPECT_NEAR(note_bursts[0].end_ms - note_bursts[0].start_ms, 1000, 80) << describe_bursts(note_bursts);
    EXPECT_TRUE(quiet.get().empty()) << "the default sink plays too";
    q::platform::stop_ringtone();
    ASSERT_TRUE(pump_until([] { return std::ranges::count(sinks_playing(), "ring_out") == 0; }));

    // The next clip takes the note's place.
    std::ifstream in(std::string(QUORVANE_AUDIO_FIXTURES) + "/tone.mp3", std::ios::binary);
    const std::vector<std::uint8_t> mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(mp3.size(), 1000u);
    q::platform::play_sound_clip(mp3, std::string("mp3_out"));
    // An earlier test's decoder may still hold an idle stream on the default sink.
    EXPECT_TRUE(pump_until([] { return std::ranges::count(sinks_playing(), "mp3_out") == 1; }))
        << "the decoded clip plays elsewhere";
}

}  // namespace
