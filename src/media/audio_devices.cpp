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

using Report = std::expected<void, std::string>;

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

// The texts of one direction.
struct Texts {
    const char* none;
    const char* no_config;
    const char* format_word;  // "Microphone" or "Speaker"
    const char* late;
    const char* cannot_open_prefix;
    const char* cannot_open_suffix;
    const char* cannot_start;
    const char* stream_error;
};

constexpr Texts microphone_texts{
    "No microphone found. Plug one in or pick a different input in Settings.",
    "Could not read microphone configuration.",
    "Microphone",
    "The microphone stream did not respond in time.",
    "Could not open the microphone: ",
    ". Check the microphone in your sound server's settings (PulseAudio or PipeWire).",
    "Could not start the microphone: ",
    "Quorvane call: microphone stream error: ",
};

constexpr Texts speaker_texts{
    "No speaker/headphones found. Check that your sound server (PulseAudio or PipeWire) is running and has an output.",
    "Could not read speaker configuration.",
    "Speaker",
    "The speaker stream did not respond in time.",
    "Could not open the speaker: ",
    ".",
    "Could not start the speaker: ",
    "Quorvane call: speaker stream error: ",
};

// Builds, starts and reports; then keeps the stream until the stop channel fires.
template <class Build>
void run_stream(const Texts& texts, Build build, StopReceiver stop, std::promise<Report> report) {
    auto error = [prefix = texts.stream_error](std::string e) { log::line(prefix + e); };
    auto stream = build(std::move(error));
    if (!stream) {
        report.set_value(std::unexpected(texts.cannot_open_prefix + stream.error() + texts.cannot_open_suffix));
        return;
    }
    if (auto played = (*stream)->play(); !played) {
        report.set_value(std::unexpected(texts.cannot_start + played.error()));
        return;
    }
    report.set_value({});
    stop.wait();
}

// Starts `body` on a detached thread and waits for its report.
template <class Body>
Report start_and_wait(const Texts& texts, Body body, std::chrono::milliseconds report_wait) {
    std::promise<Report> report;
    auto reported = report.get_future();
    try {
        std::thread(std::move(body), std::move(report)).detach();
    } catch (const std::system_error& e) {
        return std::unexpected(texts.cannot_start + std::string(e.what()));
    }
    // A late report goes to a future nobody reads; the thread keeps its stream until stopped.
    if (reported.wait_for(report_wait) != std::future_status::ready) return std::unexpected(std::string(texts.late));
    try {
        return reported.get();
    } catch (const std::future_error&) {
        return std::unexpected(std::string(texts.late));  // the thread ended without a report
    }
}

// Checks the device and its configuration: the stream configuration, or the failure's text.
template <class Handle, class ReadConfig>
std::expected<platform::StreamConfig, std::string> usable_config(const Texts& texts, const Handle& device,
                                                                 ReadConfig read) {
    if (!device) return std::unexpected(std::string(texts.none));
    auto config = read(*device);
    if (!config) return std::unexpected(std::string(texts.no_config));
    if (!is_chain_format(config->format)) {
        return std::unexpected(std::string(texts.format_word) + " sample format " +
                               std::string(platform::sample_format_name(config->format)) + " is not supported.");
    }
    return *config;
}

void ask_steps(platform::StreamConfig& config, StreamSteps steps) {
    config.period_frames = std::uint32_t(std::uint64_t(config.sample_rate) * steps.period.count() / 1000);
    config.buffer_frames = std::uint32_t(std::uint64_t(config.sample_rate) * steps.held.count() / 1000);
}

float peak_of(std::span<const float> samples) {
    float peak = 0.0f;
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
    if (chosen) {
        if (auto devices = host.output_devices()) {
            if (auto d = platform::find_chosen_handle<platform::AudioOutputHandle>(*devices, *chosen)) return d;
        }
    }
    return host.default_output_device();
}

namespace {

// What is missing, and what to do before `again` ("call again", "join again").
std::optional<std::string> missing_devices(const platform::AudioHost* input_host,
                                           const std::optional<std::string>& input_name,
                                           const platform::AudioOutputHost* output_host,
                                           const std::optional<std::string>& output_name, std::string_view again) {
    const bool microphone = input_host && find_input_device(*input_host, input_name);
    const bool speaker = output_host && find_output_device(*output_host, output_name);
    if (microphone && speaker) return std::nullopt;
    const std::string then = ", then " + std::string(again) + ".";
    if (!microphone && !speaker) return "No microphone or speaker found. Plug one in or check your sound settings" + then;
    if (!microphone) return "No microphone found. Plug one in or pick another input in Settings" + then;
    return "No speaker or headphones found. Plug them in or pick another output in Settings" + then;
}

}  // namespace

std::optional<std::string> missing_call_devices(const platform::AudioHost* input_host,
                                                const std::optional<std::string>& input_name,
                                                const platform::AudioOutputHost* output_host,
                                                const std::optional<std::string>& output_name) {
    return missing_devices(input_host, input_name, output_host, output_name, "call again");
}

std::optional<std::string> missing_room_devices(const platform::AudioHost* input_host,
                                                const std::optional<std::string>& input_name,
                                                const platform::AudioOutputHost* output_host,
                                                const std::optional<std::string>& output_name) {
    return missing_devices(input_host, input_name, output_host, output_name, "join again");
}

std::expected<void, std::string> open_microphone(const platform::AudioHost* host,
                                                 const std::optional<std::string>& device_name,
                                                 MicProcessorFactory processor, StopReceiver stop,
                                                 std::shared_ptr<StreamLevel> level,
                                                 std::chrono::milliseconds report_wait) {
    const Texts& texts = microphone_texts;
    auto device = host ? find_input_device(*host, device_name) : nullptr;
    auto config = usable_config(texts, device, [](const platform::AudioInputDevice& d) { return d.default_input_config(); });
    if (!config) return std::unexpected(std::move(config.error()));
    ask_steps(*config, microphone_steps);
    const auto channels = std::max<std::uint16_t>(config->channels, 1);
    const auto rate = std::max(config->sample_rate, lowest_device_rate);
    auto body = [=, &texts, processor = std::move(processor)](std::promise<Report> report) mutable {
        auto build = [&](platform::StreamErrorCallback error) {
            auto data = [hook = processor(channels, rate), format = config->format, level,
                         samples = std::vector<float>()](std::span<const std::byte> block) mutable {
                input_block_to_f32(format, block, samples);
                if (level) level->peak.store(peak_of(samples), std::memory_order_relaxed);
                hook(samples);
            };
            return device->build_input_stream(*config, std::move(data), std::move(error));
        };
        run_stream(texts, build, std::move(stop), std::move(report));
    };
    return start_and_wait(texts, std::move(body), report_wait);
}

std::expected<void, std::string> open_speaker(const platform::AudioOutputHost* host,
                                              const std::optional<std::string>& device_name,
                                              SpeakerOutputFactory output, StopReceiver stop,
                                              std::shared_ptr<StreamLevel> level,
                                              std::chrono::milliseconds report_wait) {
    const Texts& texts = speaker_texts;
    auto device = host ? find_output_device(*host, device_name) : nullptr;
    auto config = usable_config(texts, device, [](const platform::AudioOutputDevice& d) { return d.default_output_config(); });
    if (!config) return std::unexpected(std::move(config.error()));
    ask_steps(*config, speaker_steps);
    const auto channels = std::max<std::uint16_t>(config->channels, 1);
    const auto rate = std::max(config->sample_rate, lowest_device_rate);
    auto body = [=, &texts, output = std::move(output)](std::promise<Report> report) mutable {
        auto build = [&](platform::StreamErrorCallback error) {
            auto data = [render = output(channels, rate), format = config->format, channels, level,
                         frames = std::vector<float>()](std::span<std::byte> block) mutable {
                // One value per frame, written to every channel; a short last frame gets one too.
                const std::size_t size = sample_bytes(format);
                if (size == 0) return;
                const std::size_t samples = block.size() / size;
                frames.resize((samples + channels - 1) / channels);
                render(frames);
                for (std::size_t i = 0; i < samples; ++i) write_output_sample(format, frames[i / channels], block.data() + i * size);
                if (level) level->peak.store(peak_of(frames), std::memory_order_relaxed);
            };
            return device->build_output_stream(*config, std::move(data), std::move(error));
        };
        run_stream(texts, build, std::move(stop), std::move(report));
    };
    return start_and_wait(texts, std::move(body), report_wait);
}

std::expected<void, std::string> open_microphone(const platform::AudioHost* host,
                                                 const std::optional<std::string>& device_name,
                                                 std::shared_ptr<const std::atomic<bool>> mute,
                                                 std::shared_ptr<const std::atomic<float>> noise_gate,
                                                 PacketSender packets, StopReceiver stop,
                                                 std::shared_ptr<StreamLevel> level) {
    return open_microphone(host, device_name, std::move(mute), std::move(noise_gate),
                           PacketSink([tx = std::move(packets)](std::vector<std::uint8_t> p) { tx.send(std::move(p)); }),
                           std::move(stop), std::move(level));
}

std::expected<void, std::string> open_microphone(const platform::AudioHost* host,
                                                 const std::optional<std::string>& device_name,
                                                 std::shared_ptr<const std::atomic<bool>> mute,
                                                 std::shared_ptr<const std::atomic<float>> noise_gate,
                                                 PacketSink packets, StopReceiver stop,
                                                 std::shared_ptr<StreamLevel> level) {
    auto chain = [mute = std::move(mute), noise_gate = std::move(noise_gate), packets = std::move(packets)](
                     std::uint16_t channels, std::uint32_t rate) -> MicBlockHook {
        auto processor = std::make_shared<MicProcessor>(channels, rate, mute, noise_gate, packets);
        return [processor](std::span<const float> block) { processor->process(block); };
    };
    return open_microphone(host, device_name, std::move(chain), std::move(stop), std::move(level));
}

std::expected<void, std::string> open_speaker(const platform::AudioOutputHost* host,
                                              const std::optional<std::string>& device_name,
                                              std::shared_ptr<SpeakerBuffer> buffer,
                                              std::shared_ptr<const std::atomic<bool>> deafen, StopReceiver stop,
                                              std::shared_ptr<StreamLevel> level) {
    auto chain = [buffer = std::move(buffer), deafen = std::move(deafen)](std::uint16_t channels,
                                                                          std::uint32_t rate) -> SpeakerBlockHook {
        auto output = std::make_shared<SpeakerOutput>(buffer, deafen, channels, rate);
        return [output](std::span<float> frames) { output->render(frames); };
    };
    return open_speaker(host, device_name, std::move(chain), std::move(stop), std::move(level));
}

}  // namespace quorvane::media
