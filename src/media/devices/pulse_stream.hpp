#pragma once
// Streams straight on the sound server's own API (libpulse), with the buffer sizes the call
// asks for. Measured on PulseAudio 16 with Qt 6.4, Qt's streams do not hold them: its sink pulls
// 8192 frames at a time through a buffered device and stops after one read when given a small
// buffer, and its source hands on whatever blocks the server sends (2 s from a source without
// dynamic latency) whatever buffer size it is given. Here the server is asked for
// fragments and requests of the period itself and for a bounded buffer. A device left empty is
// the server's own default, as the server decides it when the stream opens (Qt's lists name
// another device first).
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "platform/audio_output.hpp"

namespace quorvane::media {

//! The one connection to the sound server that the streams made through it share: one libpulse
//! thread and context for the call's microphone and speaker together. It connects with the
//! first stream and closes with the last; any thread may make streams through it.
class PulseShare;
std::shared_ptr<PulseShare> make_pulse_share();

//! What a stream is, as the server shows it (media.name) and applies its rules (media.role:
//! "phone" for a call's streams, so the server's call rules and echo cancellation take them;
//! empty: none).
struct PulseStreamKind {
    const char* name;
    const char* role = "";
};
inline constexpr PulseStreamKind call_microphone_kind{"Quorvane call microphone", "phone"};
inline constexpr PulseStreamKind call_speaker_kind{"Quorvane call speaker", "phone"};

//! A stream on the device the server names `device` (a source or sink name; empty: the
//! server's default) in `config`'s format, in steps of `config.period_frames` with at most
//! `config.buffer_frames` held by the server. Formats the server has no name for (U16, F64)
//! are refused, and so is a server that cannot be reached.
std::expected<std::unique_ptr<platform::AudioStream>, std::string> make_pulse_input_stream(
    PulseShare& share, const std::string& device, const platform::StreamConfig& config, PulseStreamKind kind,
    platform::InputCallback data, platform::StreamErrorCallback error);
std::expected<std::unique_ptr<platform::AudioStream>, std::string> make_pulse_output_stream(
    PulseShare& share, const std::string& device, const platform::StreamConfig& config, PulseStreamKind kind,
    platform::OutputCallback data, platform::StreamErrorCallback error);

}  // namespace quorvane::media
