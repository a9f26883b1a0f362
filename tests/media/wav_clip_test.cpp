// Reading the sound player's WAV files, and telling audio files apart by their first bytes.
#include <gtest/gtest.h>

#include "media/voice_note.hpp"
#include "media/wav_clip.hpp"

namespace q = quorvane;
using q::media::AudioFileKind;

namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Writer and reader are checked against each other here, so the expected bytes below are spelled
// out by hand instead of being derived from the samples.
TEST(WavClip, AVoiceNoteReadsBack) {
    const std::vector<std::int16_t> samples{1, -2, 32767, -32768};
    const auto file = q::media::voice_note_wav(samples, 22050);
    const auto clip = q::media::read_wav_clip(file);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->rate, 22050u);
    EXPECT_EQ(clip->channels, 1);
    // The PCM stays as little-endian two's complement bytes, two per sample: -2 is 0xfffe and so
    // reads fe ff, -32768 is 0x8000 and reads 00 80.
    EXPECT_EQ(clip->pcm, (std::vector<std::uint8_t>{1, 0, 0xfe, 0xff, 0xff, 0x7f, 0x00, 0x80}));
}

TEST(WavClip, OtherChunksAreSkippedAndBrokenFilesRefused) {
    auto file = q::media::voice_note_wav(std::vector<std::int16_t>{7, 8, 9}, 8000);
    // A three-byte "LIST" chunk (padded to four) between "fmt " and "data".
    std::vector<std::uint8_t> with_list(file.begin(), file.begin() + 36);
    // The size field says 3 and leaves out the padding byte, so a reader that advances by 3
    // instead of 4 misses the "data" tag.
    for (const int b : {int{'L'}, int{'I'}, int{'S'}, int{'T'}, 3, 0, 0, 0, int{'a'}, int{'b'}, int{'c'}, 0}) with_list.push_back(static_cast<std::uint8_t>(b));
    with_list.insert(with_list.end(), file.begin() + 36, file.end());
    // The RIFF size excludes its own 8-byte preamble: 50 bytes plus the 12 inserted give 62, so 54
    // is stored. It fits the low byte, and the upper three stay zero.
    with_list[4] = static_cast<std::uint8_t>(with_list.size() - 8);
    const auto clip = q::media::read_wav_clip(with_list);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->pcm.size(), 6u);

    auto eight_bit = file;
    // Offset 34 is the low byte of the bits per sample, 16 in the written file.
    eight_bit[34] = 8;
    auto truncated = file;
    // The data chunk still declares 6 bytes, but only 5 remain.
    truncated.resize(truncated.size() - 1);
    auto float_format = file;
    // Offset 20 holds the format tag, where 1 is integer PCM and 3 is IEEE float.
    float_format[20] = 3;
    for (const auto& broken : {eight_bit, truncated, float_format, bytes("RIFF"), bytes("not a wav file at all")})
        EXPECT_FALSE(q::media::read_wav_clip(broken).has_value());
}

TEST(AudioFileKind, TheFirstBytesTell) {
    // RIFF alone does not decide: the AVI case differs from a WAV only from byte 8 on. In the bare
    // MP3 frame, 0xfb completes the sync bits and has layer bits 01, Layer III, while 0xe0 has 00.
    const std::vector<std::pair<std::vector<std::uint8_t>, AudioFileKind>> cases{
        {q::media::voice_note_wav(std::vector<std::int16_t>{1}, 8000), AudioFileKind::Wav},
        {bytes("fLaC...."), AudioFileKind::Flac},
        {bytes("OggS...."), AudioFileKind::Ogg},
        {bytes("ID3...."), AudioFileKind::Mp3},
        {{0xff, 0xfb, 0x90, 0x64}, AudioFileKind::Mp3},
        {{0xff, 0xe0}, AudioFileKind::Unknown},  // the reserved layer
        {bytes("RIFF....AVI "), AudioFileKind::Unknown},
        {bytes("not audio"), AudioFileKind::Unknown},
        {{}, AudioFileKind::Unknown},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(q::media::audio_file_kind(cases[i].first), cases[i].second) << "case " << i;
}

}  // namespace
