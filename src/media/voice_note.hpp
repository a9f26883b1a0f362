#pragma once
// Voice notes: the plain microphone path (no gate, no gain) that records mono 16-bit samples at
// the device's own rate (a device below 8000 Hz raised to 8000) for at most 45 seconds, and the
// WAV file made of them.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio_input.hpp"
#include "platform/voice_note_recorder.hpp"
#include "records/device_failure.hpp"

namespace quorvane::media {

inline constexpr std::uint32_t voice_note_seconds = 45;
inline constexpr std::uint32_t lowest_voice_note_rate = 8000;
//! How long the opener waits for the capture thread to report.
inline constexpr std::chrono::seconds microphone_report_wait{5};

//! The input device the setting `chosen` names (its id, or a name saved before devices had ids:
//! `platform::find_chosen_device`), else the host's default input; none when the host has no
//! input at all.
platform::AudioInputHandle find_input_device(const platform::AudioHost& host, const std::optional<std::string>& chosen);

//! Opens the input device for a voice note and waits up to `report_wait` for its stream to
//! run. No host counts as a machine without a microphone. A failure says what did not open, as
//! the call's microphone does.
std::expected<platform::VoiceNoteRecorder, api::DeviceFailure> start_microphone(
    const platform::AudioHost* host, const std::optional<std::string>& device_name,
    std::chrono::milliseconds report_wait = microphone_report_wait);

//! The data callback of a voice note: `block` in `format` with `channels` interleaved channels
//! becomes mono 16-bit samples appended to `buffer` up to its limit. Formats other than I16,
//! I32, U16, F32 and F64 are never opened and are ignored here.
void append_voice_note_block(platform::VoiceNoteBuffer& buffer, platform::SampleFormat format, std::uint16_t channels,
                             std::span<const std::byte> block);

//! Appends mono f32 samples to `buffer` as 16-bit, up to its limit.
void append_voice_note_samples(platform::VoiceNoteBuffer& buffer, std::span<const float> mono);

//! The recording as a WAV file: a 44-byte PCM header (one channel, 16 bits, `rate`) and the
//! samples, all little-endian.
std::vector<std::uint8_t> voice_note_wav(std::span<const std::int16_t> samples, std::uint32_t rate);

//! Stops the recorder, waits for its thread, and gives the WAV file of what it recorded; none
//! when nothing was recorded.
std::optional<std::vector<std::uint8_t>> finish_voice_note(platform::VoiceNoteRecorder recorder);

}  // namespace quorvane::media
