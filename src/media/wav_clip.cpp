#include "media/wav_clip.hpp"

#include <cstring>
#include <string_view>

namespace quorvane::media {

namespace {

std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

bool tag_at(std::span<const std::uint8_t> b, std::size_t at, std::string_view tag) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (b[at + i] != static_cast<std::uint8_t>(tag[i])) return false;
    }
    return true;
}

bool tag_at4(std::span<const std::uint8_t> b, std::string_view tag) { return tag_at(b, 0, tag); }

}  // namespace

std::optional<WavClip> read_wav_clip(std::span<const std::uint8_t> file) {
    if (file.size() < 12 || !tag_at(file, 0, "RIFF") || !tag_at(file, 8, "WAVE")) return std::nullopt;
    WavClip clip;
    bool format_seen = false;
    // Chunks: a 4-byte tag, a 4-byte size, the body padded to an even length.
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::uint32_t size = u32_at(file, at + 4);
        const std::size_t body = at + 8;
        if (size > file.size() - body) return std::nullopt;
        if (tag_at(file, at, "fmt ")) {
            if (size < 16 || u16_at(file, body) != 1 || u16_at(file, body + 14) != 16) return std::nullopt;
            clip.channels = u16_at(file, body + 2);
            clip.rate = u32_at(file, body + 4);
            if (clip.channels == 0 || clip.rate == 0) return std::nullopt;
            format_seen = true;
        } else if (tag_at(file, at, "data")) {
            if (!format_seen) return std::nullopt;
            const std::size_t frame = std::size_t{clip.channels} * 2;
            // Sized first and copied into (g++ 12 rule 13, docs/toolchain.md).
            clip.pcm.resize(size / frame * frame);
            if (!clip.pcm.empty()) std::memcpy(clip.pcm.data(), file.data() + body, clip.pcm.size());
            return clip;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

AudioFileKind audio_file_kind(std::span<const std::uint8_t> file) {
    const auto starts = [&](std::string_view tag) { return file.size() >= tag.size() && tag_at4(file, tag); };
    if (file.size() >= 12 && tag_at(file, 0, "RIFF") && tag_at(file, 8, "WAVE")) return AudioFileKind::Wav;
    if (starts("fLaC")) return AudioFileKind::Flac;
    if (starts("OggS")) return AudioFileKind::Ogg;
    // An ID3 tag, or an MPEG audio frame: eleven sync bits and a layer other than "reserved".
    if (file.size() >= 3 && file[0] == 'I' && file[1] == 'D' && file[2] == '3') return AudioFileKind::Mp3;
    if (file.size() >= 2 && file[0] == 0xff && (file[1] & 0xe0) == 0xe0 && (file[1] & 0x06) != 0)
        return AudioFileKind::Mp3;
    return AudioFileKind::Unknown;
}

}  // namespace quorvane::media
