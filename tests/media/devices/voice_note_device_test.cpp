// A voice note recorded through the real microphone layer: the default input's tone ends up in
// the WAV file at the device's rate.
#include "devices_fixture.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "media/voice_note.hpp"
#include "media/wav_clip.hpp"

namespace q = quorvane;
using namespace std::chrono_literals;

namespace {

// Records for 800 ms, finishes the recording into WAV bytes, reads those back and measures the
// pitch and level of the decoded samples, so recorder, writer and reader are checked as one chain.
class VoiceNoteDevice : public q::testing::PulseTest {};

TEST_F(VoiceNoteDevice, ARecordingHoldsTheMicrophonesTone) {
    q::media::QtAudioHost host;
    auto recorder = q::media::start_microphone(&host, std::nullopt);
    ASSERT_TRUE(recorder.has_value()) << recorder.error().detail;
    EXPECT_EQ(recorder->rate(), 48000u);
    std::this_thread::sleep_for(800ms);
    // The recorder is moved from here, so its rate is checked before.
    const auto wav = q::media::finish_voice_note(std::move(*recorder));
    ASSERT_TRUE(wav.has_value());
    const auto clip = q::media::read_wav_clip(*wav);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->rate, 48000u);
    EXPECT_EQ(clip->channels, 1);
    std::vector<float> samples(clip->pcm.size() / 2);
    // Low byte first: bytes 0x00 0x40 give 16384, about 0.5.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(static_cast<std::int16_t>(clip->pcm[2 * i] | (clip->pcm[2 * i + 1] << 8))) / 32767.0f;
    // Stops the test on a short clip, since skipping 4800 samples below needs at least that many.
    ASSERT_GT(samples.size(), 19200u) << "less than 0.4 s recorded";
    const std::vector<float> steady(samples.begin() + 4800, samples.end());
    EXPECT_NEAR(q::testing::crossing_frequency(steady, 48000), 440.0, 5.0);
    // A sine of peak 0.5 has an RMS of about 0.354.
    EXPECT_NEAR(q::testing::rms(steady), 0.5 / std::sqrt(2.0), 0.03);
}

}  // namespace
