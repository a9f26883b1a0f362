#pragma once
// The call microphone and the call speaker: finding the devices the settings name, the device
// lists of the voice settings, and opening each stream on a thread of its own. An opener waits at
// most `stream_report_wait` for its thread to say whether the stream runs; the stream stays until
// the caller's stop channel fires. A failure comes back as its kind, which the state says in words.
//
// The processing is made on the stream's thread for its adjusted channel count and rate: the call
// chain (MicProcessor, SpeakerOutput), or any block processor and sample source handed in.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/audio/mic_processor.hpp"
#include "media/audio/speaker_buffer.hpp"
#include "media/stop_channel.hpp"
#include "platform/audio_output.hpp"
#include "records/device_failure.hpp"

namespace quorvane::media {

inline constexpr std::chrono::seconds stream_report_wait{5};

//! The steps a call stream asks of the sound server, whatever its default: what is handed over
//! at a time, and how much the server may hold. The microphone gives one packet's 20 ms at a
//! time and never more than two in flight; the speaker is asked for 20 ms at a time and holds
//! 30 ms, which its jitter queues allow for: as long a delay as 10 ms requests, half the wake-ups.
struct StreamSteps {
    std::chrono::milliseconds period;
    std::chrono::milliseconds held;
};
inline constexpr StreamSteps microphone_steps{std::chrono::milliseconds(20), std::chrono::milliseconds(40)};
inline constexpr StreamSteps speaker_steps{std::chrono::milliseconds(20), std::chrono::milliseconds(30)};

//! Takes one interleaved f32 block of the microphone (the processor's `process`).
using MicBlockHook = std::function<void(std::span<const float> block)>;
//! Makes the microphone's processor for (channels, rate), on the microphone thread.
using MicProcessorFactory = std::function<MicBlockHook(std::uint16_t channels, std::uint32_t rate)>;
//! Fills one block of the speaker, one value per device frame (the speaker's `render`).
using SpeakerBlockHook = std::function<void(std::span<float> frames)>;
//! Makes the speaker's sample source for (channels, rate), on the speaker thread.
using SpeakerOutputFactory = std::function<SpeakerBlockHook(std::uint16_t channels, std::uint32_t rate)>;

//! The peak of the stream's latest block, written by the device callback and read by the window
//! on its own timer: levels never travel as messages.
struct StreamLevel {
    std::atomic<float> peak{0.0f};
};

//! The names of the host's devices of each direction, in the layer's order, unreadable names
//! skipped; empty without a host or when it cannot enumerate.
std::vector<std::string> list_input_devices(const platform::AudioHost* host);
std::vector<std::string> list_output_devices(const platform::AudioOutputHost* host);

//! The output device the setting `chosen` names (as `find_input_device`), else the default
//! output; none without one.
platform::AudioOutputHandle find_output_device(const platform::AudioOutputHost& host,
                                               const std::optional<std::string>& chosen);

//! Which of the microphone and the speaker (the settings' choices, else the defaults) the sound
//! server does not offer; none when both are there. A call says it before it starts, and a voice
//! room's join before it is asked for.
std::optional<api::MissingDevices> missing_call_devices(const platform::AudioHost* input_host,
                                                       const std::optional<std::string>& input_name,
                                                       const platform::AudioOutputHost* output_host,
                                                       const std::optional<std::string>& output_name);

//! Opens the call microphone (`device_name`, else the default input) and waits up to
//! `report_wait` for its stream. No host counts as a machine without a microphone.
std::expected<void, api::DeviceFailure> open_microphone(const platform::AudioHost* host,
                                                        const std::optional<std::string>& device_name,
                                                        MicProcessorFactory processor, StopReceiver stop,
                                                        std::shared_ptr<StreamLevel> level = nullptr,
                                                        std::chrono::milliseconds report_wait = stream_report_wait);

//! Opens the call speaker (`device_name`, else the default output) the same way.
std::expected<void, api::DeviceFailure> open_speaker(const platform::AudioOutputHost* host,
                                                     const std::optional<std::string>& device_name,
                                                     SpeakerOutputFactory output, StopReceiver stop,
                                                     std::shared_ptr<StreamLevel> level = nullptr,
                                                     std::chrono::milliseconds report_wait = stream_report_wait);

//! The call microphone with its chain: packets of the muted-or-not, gated input on `packets`.
std::expected<void, api::DeviceFailure> open_microphone(const platform::AudioHost* host,
                                                        const std::optional<std::string>& device_name,
                                                        std::shared_ptr<const std::atomic<bool>> mute,
                                                        std::shared_ptr<const std::atomic<float>> noise_gate,
                                                        PacketSender packets, StopReceiver stop,
                                                        std::shared_ptr<StreamLevel> level = nullptr);
//! The same, handing each packet to `packets` on the microphone's thread.
std::expected<void, api::DeviceFailure> open_microphone(const platform::AudioHost* host,
                                                        const std::optional<std::string>& device_name,
                                                        std::shared_ptr<const std::atomic<bool>> mute,
                                                        std::shared_ptr<const std::atomic<float>> noise_gate,
                                                        PacketSink packets, StopReceiver stop,
                                                        std::shared_ptr<StreamLevel> level = nullptr);

//! The call speaker playing `buffer` (silent while `deafen` is set).
std::expected<void, api::DeviceFailure> open_speaker(const platform::AudioOutputHost* host,
                                                     const std::optional<std::string>& device_name,
                                                     std::shared_ptr<SpeakerBuffer> buffer,
                                                     std::shared_ptr<const std::atomic<bool>> deafen, StopReceiver stop,
                                                     std::shared_ptr<StreamLevel> level = nullptr);

}  // namespace quorvane::media
