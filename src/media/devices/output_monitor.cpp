/*
 * Offers the computer's own sound as one more input device, with its id, name and configuration
 * fixed here, so nothing is asked of the server until a stream is built. Building passes the id
 * and the caller's configuration to the shared libpulse streams. The device holds the share, so it
 * can be kept after the host that made it is gone.
 */
#include "media/devices/output_monitor.hpp"

#include "media/devices/pulse_stream.hpp"
#include "media/loopback_capture.hpp"

namespace quorvane::media {

namespace {

// The server's own name for the monitor of its default output.
constexpr const char* default_monitor = "@DEFAULT_MONITOR@";

class OutputMonitor : public platform::AudioInputDevice {
public:
    explicit OutputMonitor(std::shared_ptr<PulseShare> pulse) : pulse_(std::move(pulse)) {}
    std::string id() const override { return default_monitor; }
    std::optional<std::string> name() const override { return "Monitor of the default output"; }
    std::expected<platform::StreamConfig, std::string> default_input_config() const override {
        constexpr std::uint32_t step = system_audio_rate / 50;  // 20 ms
        // At 24 kHz a step is 480 frames and the buffer 960, which is 40 ms of sound.
        return platform::StreamConfig{.channels = 1,
                                      .sample_rate = system_audio_rate,
                                      .format = platform::SampleFormat::F32,
                                      .period_frames = step,
                                      .buffer_frames = 2 * step};
    }
    std::expected<std::unique_ptr<platform::AudioStream>, std::string> build_input_stream(
        const platform::StreamConfig& config, platform::InputCallback data,
        platform::StreamErrorCallback error) override {
        // Only the kind's name is given; the role stays empty, so this stream is not marked as
        // part of a call.
        return make_pulse_input_stream(*pulse_, default_monitor, config, {"Quorvane shared system audio"}, std::move(data),
                                       std::move(error));
    }

private:
    std::shared_ptr<PulseShare> pulse_;
};

}  // namespace

platform::AudioInputHandle default_output_monitor(std::shared_ptr<PulseShare> pulse) {
    return std::make_shared<OutputMonitor>(std::move(pulse));
}

}  // namespace quorvane::media
