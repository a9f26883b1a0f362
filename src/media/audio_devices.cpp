/*
 * Lists audio devices and runs the microphone and speaker streams, each on a detached thread of
 * its own. Opening finds the device and checks its configuration on the caller's thread, then
 * starts the stream's thread, which builds and starts the stream and reports through a promise
 * while the caller waits for a limited time. The stream lives on that thread until its stop
 * channel fires. Audio passes through a hook that a factory makes on the stream thread; the
 * overloads at the end supply factories for MicProcessor and SpeakerOutput. StreamLevel carries
 * the latest block's peak out to other threads.
 */
#include "media/audio_devices.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <system_error>
#include <thread>

#include "media/audio/sample_formats.hpp"
#include "media/audio/speaker_output.hpp"
#include "media/voice_note.hpp"
#include "util/log.hpp"

namespace quorvane::media {

namespace {

using StreamReport = std::expected<void, api::DeviceFailure>;
using WhichDevice = api::DeviceFailure::Device;
using DeviceFault = api::DeviceFailure::Kind;

// A failed listing gives an empty list, and devices that are null or cannot tell their name are
// left out, so positions here need not match the host's own list.
template <class Handle>
std::vector<std::string> names_of(const std::expected<std::vector<Handle>, std::string>& devices) {
    std::vector<std::string> out;
    if (!devices) return out;
    for (const auto& d : *devices) {
        if (!d) continue;
        if (auto name = d->name()) out.push_back(std::move(*name));
    }
    return out;
}

std::unexpected<api::DeviceFailure> device_failed(WhichDevice device, DeviceFault kind, std::string detail = {}) {
    return std::unexpected(api::DeviceFailure{device, kind, std::move(detail)});
}

// The log's name of a stream's errors.
constexpr std::string_view log_prefix(WhichDevice device) {
    return device == WhichDevice::Microphone ? "Quorvane call: microphone stream error: " : "Quorvane call: speaker stream error: ";
}

// Builds, starts and reports; then keeps the stream until the stop channel fires.
template <class Build>
void run_stream(WhichDevice device, Build build, StopReceiver stop, std::promise<StreamReport> report) {
    auto error = [prefix = log_prefix(device)](std::string e) { log::line(std::string(prefix) + e); };
    // The stream is a local of this thread: it is built and started here and destroyed on return,
    // so the thread has to stay for as long as audio should run.
    auto stream = build(std::move(error));
    if (!stream) {
        report.set_value(device_failed(device, DeviceFault::CannotOpen, std::move(stream.error())));
        return;
    }
    if (auto played = (*stream)->play(); !played) {
        report.set_value(device_failed(device, DeviceFault::CannotStart, std::move(played.error())));
        return;
    }
    // Reported before the wait, since the caller is blocked on this; after it, a good start would
    // come back as Late.
    report.set_value({});
    stop.wait();
}

// Starts `body` on a detached thread and waits for its report.
template <class Body>
StreamReport start_and_wait(WhichDevice device, Body body, std::chrono::milliseconds report_wait) {
    // A future from std::async would wait for the thread in its destructor and defeat the time
    // limit; a promise's future does not. It is taken before the promise moves into the thread.
    std::promise<StreamReport> report;
    auto reported = report.get_future();
    try {
        std::thread(std::move(body), std::move(report)).detach();
    } catch (const std::system_error& e) {
        return device_failed(device, DeviceFault::CannotStart, e.what());
    }
    // A late report goes to a future nobody reads; the thread keeps its stream until stopped.
    if (reported.wait_for(report_wait) != std::future_status::ready) return device_failed(device, DeviceFault::Late);
    try {
        return reported.get();
    } catch (const std::future_error&) {
        return device_failed(device, DeviceFault::Late);  // the thread ended without a report
    }
}

// Checks the device and its configuration: the stream configuration, or why it cannot serve.
template <class Handle, class ReadConfig>
std::expected<platform::StreamConfig, api::DeviceFailure> usable_config(WhichDevice kind, const Handle& device,
                                                                        ReadConfig read) {
    // Each check relies on the one before: a null handle cannot be asked for a configuration, and
    // the format is read from that configuration. Refusing unsupported formats here means the data
    // callbacks work with a non-zero sample size.
    if (!device) return device_failed(kind, DeviceFault::NotFound);
    auto config = read(*device);
    if (!config) return device_failed(kind, DeviceFault::NoConfig);
    if (!is_chain_format(config->format))
        return device_failed(kind, DeviceFault::Format, std::string(platform::sample_format_name(config->format)));
    return *config;
}

// Turns the wanted times into frames at the device's own rate: at 48000 Hz a count of 10 gives 480
// frames, and fractions are dropped. The product is formed in 64 bits so that a high rate times a
// long step does not wrap at 32.
void ask_steps(platform::StreamConfig& config, StreamSteps steps) {
    config.period_frames = std::uint32_t(std::uint64_t(config.sample_rate) * steps.period.count() / 1000);
    config.buffer_frames = std::uint32_t(std::uint64_t(config.sample_rate) * steps.held.count() / 1000);
}

float peak_of(std::span<const float> samples) {
    float peak = 0.0f;
    // In this argument order a NaN sample compares false and leaves the peak as it was. An empty
    // block gives 0.
    for (const float x : samples) peak = std::max(peak, std::fabs(x));
    return peak;
}

}  // namespace

std::vector<std::string> list_input_devices(const platform::AudioHost* host) {
    if (!host) return {};
    return names_of(host->input_devices());
}

std::vector<std::string> list_output_devices(const platform::AudioOutputHost* host) {
    if (!host) return {};
    return names_of(host->output_devices());
}

platform::AudioOutputHandle find_output_device(const platform::AudioOutputHost& host,
                                               const std::optional<std::string>& chosen) {
    // A chosen device that is absent, or a listing that fails, falls through to the default, so
    // the result may be another device than the one asked for. Callers still have to test it for
    // null.
    if (chosen) {
        if (auto devices = host.output_devices()) {
            if (auto d = platform::find_chosen_handle<platform::AudioOutputHandle>(*devices, *chosen)) return d;
        }
    }
    return host.default_output_device();
}

std::optional<api::MissingDevices> missing_call_devices(const platform::AudioHost* input_host,
                                                       const std::optional<std::string>& input_name,
                                                       const platform::AudioOutputHost* output_host,
                                                       const std::optional<std::string>& output_name) {
    // Tests only that a handle is found, not its configuration or whether it opens, so opening can
    // still fail after this reports nothing missing. A chosen speaker that has gone does not count
    // as missing while there is a default output.
    const bool microphone = input_host && find_input_device(*input_host, input_name);
    const bool speaker = output_host && find_output_device(*output_host, output_name);
    if (microphone && speaker) return std::nullopt;
    if (!microphone && !speaker) return api::MissingDevices::Both;
    return microphone ? api::MissingDevices::Speaker : api::MissingDevices::Microphone;
}

std::expected<void, api::DeviceFailure> open_microphone(const platform::AudioHost* host,
                                                        const std::optional<std::string>& device_name,
                                                        MicProcessorFactory processor, StopReceiver stop,
                                                        std::shared_ptr<StreamLevel> level,
                                                        std::chrono::milliseconds report_wait) {
    auto device = host ? find_input_device(*host, device_name) : nullptr;
    auto config = usable_config(WhichDevice::Microphone, device,
                                [](const platform::AudioInputDevice& d) { return d.default_input_config(); });
    if (!config) return std::unexpected(std::move(config.error()));
    ask_steps(*config, microphone_steps);
    const auto channels = std::max<std::uint16_t>(config->channels, 1);
    const auto rate = std::max(config->sample_rate, lowest_device_rate);
    // Captured by value, since the detached thread outlives this call: it keeps its own device
    // handle, configuration and level. `mutable` lets the body move its stop channel on, so it can
    // run only once.
    auto body = [=, processor = std::move(processor)](std::promise<StreamReport> report) mutable {
        // Capturing by reference works here because run_stream calls build while the body is still
        // running. The data callback stays with the stream, so it owns what it uses.
        auto build = [&](platform::StreamErrorCallback error) {
            // The factory runs here, on the stream thread, and `samples` stays with the callback
            // so that its capacity is reused from block to block.
            auto data = [hook = processor(channels, rate), format = config->format, level,
                         samples = std::vector<float>()](std::span<const std::byte> block) mutable {
                input_block_to_f32(format, block, samples);
                // Measured before the hook, so the level shows the raw input and still moves while
                // MicProcessor drops blocks for mute. Relaxed order is enough for a lone number
                // that publishes no other data.
                if (level) level->peak.store(peak_of(samples), std::memory_order_relaxed);
                hook(samples);
            };
            return device->build_input_stream(*config, std::move(data), std::move(error));
        };
        run_stream(WhichDevice::Microphone, build, std::move(stop), std::move(report));
    };
    return start_and_wait(WhichDevice::Microphone, std::move(body), report_wait);
}

std::expected<void, api::DeviceFailure> open_speaker(const platform::AudioOutputHost* host,
                                                     const std::optional<std::string>& device_name,
                                                     SpeakerOutputFactory output, StopReceiver stop,
                                                     std::shared_ptr<StreamLevel> level,
                                                     std::chrono::milliseconds report_wait) {
    auto device = host ? find_output_device(*host, device_name) : nullptr;
    auto config = usable_config(WhichDevice::Speaker, device,
                                [](const platform::AudioOutputDevice& d) { return d.default_output_config(); });
    if (!config) return std::unexpected(std::move(config.error()));
    ask_steps(*config, speaker_steps);
    const auto channels = std::max<std::uint16_t>(config->channels, 1);
    const auto rate = std::max(config->sample_rate, lowest_device_rate);
    // Captures by value for the same reason as the microphone's body: the thread goes on after
    // this call returns.
    auto body = [=, output = std::move(output)](std::promise<StreamReport> report) mutable {
        auto build = [&](platform::StreamErrorCallback error) {
            auto data = [render = output(channels, rate), format = config->format, channels, level,
                         frames = std::vector<float>()](std::span<std::byte> block) mutable {
                // One value per frame, written to every channel; a short last frame gets one too.
                const std::size_t size = sample_bytes(format);
                // usable_config has already refused such formats; this keeps a zero divisor out of
                // the next line.
                if (size == 0) return;
                const std::size_t samples = block.size() / size;
                // Rounded up: 7 samples on 2 channels make 4 frames, and the last sample, index 6,
                // reads frame 3. channels is at least 1, so the divisions hold.
                frames.resize((samples + channels - 1) / channels);
                render(frames);
                for (std::size_t i = 0; i < samples; ++i) write_output_sample(format, frames[i / channels], block.data() + i * size);
                // Taken from the rendered frames, so the level reads 0 while SpeakerOutput is
                // deafened.
                if (level) level->peak.store(peak_of(frames), std::memory_order_relaxed);
            };
            return device->build_output_stream(*config, std::move(data), std::move(error));
        };
        run_stream(WhichDevice::Speaker, build, std::move(stop), std::move(report));
    };
    return start_and_wait(WhichDevice::Speaker, std::move(body), report_wait);
}

std::expected<void, api::DeviceFailure> open_microphone(const platform::AudioHost* host,
                                                        const std::optional<std::string>& device_name,
                                                        std::shared_ptr<const std::atomic<bool>> mute,
                                                        std::shared_ptr<const std::atomic<float>> noise_gate,
                                                        PacketSender packets, StopReceiver stop,
                                                        std::shared_ptr<StreamLevel> level) {
    // Wraps the channel as a sink, so that both kinds of packet target go through the overload
    // below.
    return open_microphone(host, device_name, std::move(mute), std::move(noise_gate),
                           PacketSink([tx = std::move(packets)](std::vector<std::uint8_t> p) { tx.send(std::move(p)); }),
                           std::move(stop), std::move(level));
}

std::expected<void, api::DeviceFailure> open_microphone(const platform::AudioHost* host,
                                                        const std::optional<std::string>& device_name,
                                                        std::shared_ptr<const std::atomic<bool>> mute,
                                                        std::shared_ptr<const std::atomic<float>> noise_gate,
                                                        PacketSink packets, StopReceiver stop,
                                                        std::shared_ptr<StreamLevel> level) {
    auto chain = [mute = std::move(mute), noise_gate = std::move(noise_gate), packets = std::move(packets)](
                     std::uint16_t channels, std::uint32_t rate) -> MicBlockHook {
        // Held by shared_ptr so that copies of the hook feed one processor: its filters, gains and
        // part-filled frame must run on from block to block.
        auto processor = std::make_shared<MicProcessor>(channels, rate, mute, noise_gate, packets);
        return [processor](std::span<const float> block) { processor->process(block); };
    };
    return open_microphone(host, device_name, std::move(chain), std::move(stop), std::move(level));
}

std::expected<void, api::DeviceFailure> open_speaker(const platform::AudioOutputHost* host,
                                                     const std::optional<std::string>& device_name,
                                                     std::shared_ptr<SpeakerBuffer> buffer,
                                                     std::shared_ptr<const std::atomic<bool>> deafen, StopReceiver stop,
                                                     std::shared_ptr<StreamLevel> level) {
    auto chain = [buffer = std::move(buffer), deafen = std::move(deafen)](std::uint16_t channels,
                                                                          std::uint32_t rate) -> SpeakerBlockHook {
        // Shared for the same reason: the phase and the last samples have to survive from one
        // block to the next. The buffer and the deafen flag stay shared with their other holders,
        // so packets appended or a flag changed later take effect while the stream runs.
        auto output = std::make_shared<SpeakerOutput>(buffer, deafen, channels, rate);
        return [output](std::span<float> frames) { output->render(frames); };
    };
    return open_speaker(host, device_name, std::move(chain), std::move(stop), std::move(level));
}

}  // namespace quorvane::media
