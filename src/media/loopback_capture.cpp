/*
 * Turns what a capture device hears into system-audio messages for a screen share. Blocks arrive
 * on the stream's callback, each frame is averaged to mono, brought to 24 kHz by a LoopbackCapture
 * and gathered into 480-sample packets, which cross a channel to a forwarding task that sends them
 * one by one. Two shared flags steer this from outside: one ends the capture, the other only mutes
 * it. The sender lives in the callback, so letting go of the stream also closes the channel and
 * ends the task.
 */
#include "media/loopback_capture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#include "util/log.hpp"

namespace quorvane::media {

namespace {

using platform::SampleFormat;

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// of a non-ASCII device name can be where char is signed.
std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Clamps first, since converting an out-of-range float to an integer is undefined. Fractions are
// cut toward zero: 0.5 gives 16383.5, stored as 16383.
std::int16_t to_i16(float x) {
    const float scaled = std::clamp(x, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::trunc(std::clamp(scaled, -32768.0f, 32767.0f)));
}

// Averages `count` samples starting at sample index `first` and divides by `scale`; `count` must
// be above 0. A stereo I16 frame of 16384 and 0 gives 8192 / 32767, about 0.25.
template <class T>
float frame_mean(std::span<const std::byte> block, std::size_t first, std::size_t count, float scale) {
    float sum = 0.0f;
    for (std::size_t i = first; i < first + count; ++i) {
        T x;
        // Copied out because a byte block promises no alignment for T.
        std::memcpy(&x, block.data() + i * sizeof(T), sizeof(T));
        sum += static_cast<float>(x);
    }
    return sum / static_cast<float>(count) / scale;
}

template <class T>
void push_frames(LoopbackCapture& capture, std::uint16_t channels, std::span<const std::byte> block, float scale) {
    const std::size_t samples = block.size() / sizeof(T);
    // At least 1, or the loop below would never advance for 0 channels.
    const std::size_t per_frame = std::max<std::size_t>(channels, 1);
    for (std::size_t first = 0; first < samples; first += per_frame) {
        capture.push_sample(frame_mean<T>(block, first, std::min(per_frame, samples - first), scale));
    }
}

void system_audio_thread(platform::AudioInputHandle device, platform::StreamConfig config, PacketSender packets,
                         SharedFlag share_system_audio, SharedFlag share_stop) {
    if (config.format != SampleFormat::I16 && config.format != SampleFormat::F32) {
        log::line("[sys-audio] unsupported sample format on loopback device");
        return;
    }
    // The capture sits behind a shared pointer, which keeps the callback copyable. `share_stop` is
    // copied rather than moved because the polling loop at the end still reads it.
    auto data = [capture = std::make_shared<LoopbackCapture>(config.sample_rate, std::move(packets),
                                                             std::move(share_system_audio), share_stop),
                 format = config.format, channels = config.channels](std::span<const std::byte> block) {
        push_loopback_block(*capture, format, channels, block);
    };
    auto error = [](std::string e) { log::line("[sys-audio] stream error: " + e); };
    auto stream = device->build_input_stream(config, std::move(data), std::move(error));
    if (!stream) {
        log::line("[sys-audio] could not open loopback: " + stream.error());
        return;
    }
    if (auto played = (*stream)->play(); !played) {
        log::line("[sys-audio] play failed: " + played.error());
        return;
    }
    while (!share_stop->load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

// Matches by substring, so "CABLE Output (2)" qualifies. The listed texts must stay lowercase, as
// only the name is converted.
bool is_loopback_name(std::string_view name) {
    const std::string lower = lowercase(name);
    return std::any_of(loopback_name_texts.begin(), loopback_name_texts.end(),
                       [&](std::string_view text) { return lower.find(text) != std::string::npos; });
}

platform::AudioInputHandle find_loopback_device(const platform::AudioHost& host) {
    auto devices = host.input_devices();
    if (!devices) return nullptr;
    for (const auto& d : *devices) {
        // A null entry or an unreadable name skips that device without ending the search.
        if (!d) continue;
        if (const auto name = d->name(); name && is_loopback_name(*name)) return d;
    }
    return nullptr;
}

// Samples past the 65535th are left out, so count and payload agree. A full packet of 480 samples
// (0x01E0) starts 4, 0xE0, 0x01 and is 963 bytes long.
std::vector<std::uint8_t> system_audio_packet(std::span<const std::int16_t> samples) {
    const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(samples.size(), 65535));
    std::vector<std::uint8_t> out;
    out.reserve(3 + 2 * std::size_t{n});
    out.push_back(system_audio_tag);
    out.push_back(static_cast<std::uint8_t>(n & 0xff));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    for (std::size_t i = 0; i < n; ++i) {
        const auto s = static_cast<std::uint16_t>(samples[i]);
        out.push_back(static_cast<std::uint8_t>(s & 0xff));
        out.push_back(static_cast<std::uint8_t>(s >> 8));
    }
    return out;
}

// Inverse of `system_audio_packet`. The tag byte is not looked at, and bytes beyond the counted
// samples are ignored.
std::optional<std::vector<std::int16_t>> read_system_audio_packet(std::span<const std::uint8_t> message) {
    if (message.size() < 3) return std::nullopt;
    const std::size_t n = message[1] | (std::size_t{message[2]} << 8);
    if (message.size() < 3 + 2 * n) return std::nullopt;
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::int16_t>(message[3 + 2 * i] | (message[4 + 2 * i] << 8));
    }
    return out;
}

LoopbackCapture::LoopbackCapture(std::uint32_t device_rate, PacketSender packets, SharedFlag share_system_audio,
                                 SharedFlag share_stop)
    : packets_(std::move(packets)),
      share_system_audio_(std::move(share_system_audio)),
      share_stop_(std::move(share_stop)),
      ratio_(std::max(static_cast<float>(device_rate) / static_cast<float>(system_audio_rate), 1.0f)) {
    samples_.reserve(system_audio_packet_samples);
    // A slower device goes through the upsampler and leaves `ratio_` unused. The upsampler needs a
    // rate above 0, so a rate of 0 passes samples one for one.
    if (device_rate > 0 && device_rate < system_audio_rate) upsampler_.emplace(device_rate, system_audio_rate);
}

// Samples dropped here touch neither the phase nor the partly filled packet, so capture resumes
// from the same state once system audio is on again.
void LoopbackCapture::push_sample(float x) {
    if (share_stop_->load(std::memory_order_relaxed) || !share_system_audio_->load(std::memory_order_relaxed)) return;
    if (upsampler_) {
        upsampler_->push(x, [this](float y) { take(y); });
        return;
    }
    // Keeps one sample each time the phase reaches the ratio and carries the remainder over, so
    // fractional ratios hold on average. At 48000 Hz the ratio is 2 and every second sample is
    // taken; at 44100 Hz it is 1.8375, and the first take leaves a phase of 0.1625.
    phase_ += 1.0f;
    if (ratio_ > phase_) return;
    phase_ -= ratio_;
    take(x);
}

// Sends only full packets, 20 ms of sound each; a remainder at the end of the share goes nowhere.
void LoopbackCapture::take(float x) {
    samples_.push_back(to_i16(x));
    if (samples_.size() < system_audio_packet_samples) return;
    // A closed channel drops the packet without notice.
    (void)packets_.send(system_audio_packet(samples_));
    samples_.clear();
}

// I16 is divided by the same 32767 that `to_i16` multiplies by, so full scale stays full scale;
// -32768 lands just below -1 and is clamped to -32767.
void push_loopback_block(LoopbackCapture& capture, SampleFormat format, std::uint16_t channels,
                         std::span<const std::byte> block) {
    if (format == SampleFormat::F32) push_frames<float>(capture, channels, block, 1.0f);
    if (format == SampleFormat::I16) push_frames<std::int16_t>(capture, channels, block, 32767.0f);
}

runtime::Task<void> forward_system_audio(runtime::Receiver<std::vector<std::uint8_t>> packets, DataChannelSend send,
                                         SharedFlag share_stop) {
    for (;;) {
        auto packet = co_await packets.recv();
        // The flag is read only once a packet has arrived. A task waiting on an idle channel ends
        // when the channel closes.
        if (!packet || share_stop->load()) co_return;
        auto sent = send(std::move(*packet));
        co_await std::move(sent);
    }
}

bool pick_loopback_device(const platform::AudioHost& host, const runtime::Executor& executor, DataChannelSend send, SharedFlag share_stop,
                          SharedFlag share_system_audio) {
    auto device = host.system_audio_input();
    if (!device) device = find_loopback_device(host);
    return start_system_audio(std::move(device), executor, std::move(send), std::move(share_stop),
                              std::move(share_system_audio));
}

// Mind the flag order: both flags have the same type, and the thread function and LoopbackCapture
// take them the other way round, so a swap would compile.
bool start_system_audio(platform::AudioInputHandle device, const runtime::Executor& executor, DataChannelSend send,
                        SharedFlag share_stop, SharedFlag share_system_audio) {
    if (!device) return false;
    auto config = device->default_input_config();
    if (!config) return false;
    auto [tx, rx] = runtime::make_channel<std::vector<std::uint8_t>>();
    runtime::spawn(executor, forward_system_audio(std::move(rx), std::move(send), share_stop));
    try {
        // Nobody joins this thread, so it owns everything it uses by value.
        std::thread(system_audio_thread, std::move(device), *config, std::move(tx), std::move(share_system_audio),
                    std::move(share_stop))
            .detach();
    } catch (const std::system_error& e) {
        // The forwarding task ends with the channel, whose only sender went with the thread.
        log::line("[sys-audio] could not start the capture thread: " + std::string(e.what()));
        return false;
    }
    return true;
}

}  // namespace quorvane::media
