#pragma once
// Reads a PCM WAV file in memory (16-bit samples, any rate and channel count): the built-in
// sounds and recorded voice notes are such files, so the sound player plays them without a
// decoder. Other files are told apart by their first bytes and left to the layer's decoder.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvane::media {

struct WavClip {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    //! The interleaved 16-bit little-endian sample bytes, as in the file.
    std::vector<std::uint8_t> pcm;
};

//! None for anything but a well-formed 16-bit PCM WAV file.
std::optional<WavClip> read_wav_clip(std::span<const std::uint8_t> file);

//! What an audio file is, by its first bytes: the kinds the sound player plays.
enum class AudioFileKind : std::uint8_t { Unknown, Wav, Flac, Ogg, Mp3 };
AudioFileKind audio_file_kind(std::span<const std::uint8_t> file);

}  // namespace quorvane::media
