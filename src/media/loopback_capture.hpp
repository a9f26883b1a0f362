#pragma once
// System audio for a screen share: an input that carries what the computer plays (the sound
// server's monitor of the default output, or an input named as a loopback) is captured on a
// thread of its own, reduced to 24 kHz mono 16-bit and sent in 480-sample packets (tag 4, count
// u16, samples i16, little-endian) beside the screen frames.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "media/linear_upsampler.hpp"
#include "platform/audio_input.hpp"
#include "records/voice_controls.hpp"
#include "runtime/channel.hpp"
#include "runtime/task.hpp"

namespace quorvane::media {

inline constexpr std::uint32_t system_audio_rate = 24000;
inline constexpr std::size_t system_audio_packet_samples = 480;
inline constexpr std::uint8_t system_audio_tag = 4;

//! Texts that mark an input carrying the system's output, tried in this order on the lowercased name.
inline constexpr std::array<std::string_view, 7> loopback_name_texts{
    "stereo mix", "what u hear", "wave out mix", "loopback", "cable output", "vb-audio", "voicemeeter"};

//! Whether the device name (any case) holds one of the loopback texts.
bool is_loopback_name(std::string_view name);

//! The first input in the layer's order whose name qualifies; none when no input does or the
//! inputs cannot be listed.
platform::AudioInputHandle find_loopback_device(const platform::AudioHost& host);

//! One system-audio message; the count field holds at most 65 535.
std::vector<std::uint8_t> system_audio_packet(std::span<const std::int16_t> samples);
//! The samples of a system-audio message; none when it is shorter than its count says.
std::optional<std::vector<std::int16_t>> read_system_audio_packet(std::span<const std::uint8_t> message);

using PacketSender = runtime::Sender<std::vector<std::uint8_t>>;
using api::SharedFlag;

//! The capture processor, owned by the loopback stream's data callback.
class LoopbackCapture {
public:
    LoopbackCapture(std::uint32_t device_rate, PacketSender packets, SharedFlag share_system_audio,
                    SharedFlag share_stop);

    //! One mono sample at the device rate. Dropped while the share is stopped or system audio is
    //! off; a faster device is decimated to 24 kHz, a slower one interpolated up to it.
    void push_sample(float x);

private:
    void take(float x);

    std::vector<std::int16_t> samples_;
    PacketSender packets_;
    SharedFlag share_system_audio_;
    SharedFlag share_stop_;
    float ratio_;
    float phase_ = 0.0f;
    std::optional<LinearUpsampler> upsampler_;
};

//! The loopback data callback: each frame of `channels` samples (0 taken as 1; a short last frame
//! divided by its own length) averaged into one sample; I16 and F32 only.
void push_loopback_block(LoopbackCapture& capture, platform::SampleFormat format, std::uint16_t channels,
                         std::span<const std::byte> block);

//! Sends one message on the share's data channel and waits for it; failures are ignored.
using DataChannelSend = std::function<runtime::Task<void>(std::vector<std::uint8_t>)>;

//! Sends each packet on the data channel until `share_stop` is set or the channel closes.
runtime::Task<void> forward_system_audio(runtime::Receiver<std::vector<std::uint8_t>> packets, DataChannelSend send,
                                         SharedFlag share_stop);

//! Starts the capture of `device`: the forwarding task on `executor` and the system-audio thread,
//! which keeps its stream until `share_stop` is set (polled every 50 ms). False without a device
//! or when its configuration cannot be read; later failures are standard-error lines only.
bool start_system_audio(platform::AudioInputHandle device, const runtime::Executor& executor, DataChannelSend send,
                        SharedFlag share_stop, SharedFlag share_system_audio);

//! Starts the capture of what the computer plays: the layer's own input for it (the sound
//! server's monitor of the default output) where it has one, else the first input whose name
//! marks it as a loopback (`find_loopback_device`). False when there is neither.
bool pick_loopback_device(const platform::AudioHost& host, const runtime::Executor& executor, DataChannelSend send, SharedFlag share_stop,
                          SharedFlag share_system_audio);

}  // namespace quorvane::media
