#pragma once
// A private PulseAudio server for the device tests: its own runtime folder and socket, no system
// daemon, no autospawn. The process's PULSE_SERVER points at it, so Qt Multimedia's device layer
// (and pactl, parec) talk to it alone. Devices are loaded with pactl as each test needs them.
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <filesystem>
#include <string>
#include <vector>

#include <atomic>
#include <thread>

#include <sys/types.h>

namespace quorvane::testing {

class PulseServer {
public:
    //! Starts the server and waits until it answers; the error says why it could not.
    static std::expected<PulseServer*, std::string> start();
    ~PulseServer();

    //! Runs pactl with `args` (shell words); its standard output, or none when it failed.
    std::expected<std::string, std::string> pactl(const std::string& args) const;
    //! Loads a module and gives its index.
    std::uint32_t load(const std::string& module_and_args) const;
    void unload(std::uint32_t index) const;
    //! How many streams play into sinks now.
    int playing_streams() const;

    //! Records `seconds` of `source` as 24 kHz mono 16-bit samples (parec, not our device layer);
    //! `act` runs beside it from the moment the first 100 ms have come in.
    std::vector<std::int16_t> record(const std::string& source, double seconds,
                                     const std::function<void()>& act = {}) const;

    //! Loads the standard devices: the default sink "speakers" (Test_Speakers) and the default
    //! source "mic" (Test_Mic), a pipe source that a thread of this server feeds in real time
    //! with 440 Hz at half scale, 48 kHz mono 16-bit.
    void load_standard_devices();
    std::filesystem::path microphone_pipe() const { return dir_ / "mic"; }

    //! Loads one more pipe source `name` (description `description`), fed in real time like the
    //! standard microphone but with `frequency` Hz, for a second voice in the same server.
    void add_tone_source(const std::string& name, const std::string& description, double frequency);
    //! Fills 10 ms of a pipe source (480 samples at 48 kHz) from the sample `at` on, just before
    //! they are written.
    using Fill = std::function<void(std::span<std::int16_t> chunk, std::uint64_t at)>;
    //! Loads one more pipe source fed in real time by `fill`.
    void add_source(const std::string& name, const std::string& description, Fill fill);

private:
    PulseServer() = default;
    void feed_microphone();
    void feed_pipe(std::filesystem::path pipe, Fill fill);
    static Fill tone(double frequency);

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    std::atomic<bool> stop_feeding_{false};
    std::thread feeder_;
    std::vector<std::thread> more_feeders_;
};

//! Waits up to `seconds`, delivering the application's events (Qt's device lists change so).
template <class Pred>
bool pump_until(Pred pred, double seconds = 5.0);

//! The rising zero crossings per second of `samples` at `rate`.
double crossing_frequency(const std::vector<float>& samples, double rate);
//! The same over the stretches that sound only: a silent gap (a speaker that ran dry on a busy
//! machine) splits the recording, and neither its time nor the phase across it counts.
double sounding_frequency(const std::vector<float>& samples, double rate);
double rms(const std::vector<float>& samples);
std::vector<float> as_float(const std::vector<std::int16_t>& samples);

//! The amplitude of one frequency in a stretch of samples (Goertzel over a Hann window).
double tone_level(std::span<const float> x, double frequency, double rate);

//! How whole a tone came through, in 10 ms windows after the first `skip` samples: the share of
//! windows that carry it (at least 40 % of its median level, the median itself above 0.01), the
//! longest run of windows without it, and that median level.
struct Continuity {
    double carried = 0.0;
    int longest_gap_ms = 0;
    double median_level = 0.0;
};
Continuity continuity(const std::vector<float>& samples, double rate, double frequency, std::size_t skip = 0);

//! The stretches of sound (10 ms windows above `threshold` RMS, gaps under 150 ms joined) in ms.
struct Burst {
    int start_ms, end_ms;
};
std::vector<Burst> bursts(const std::vector<float>& samples, double rate, float threshold = 0.02f);

}  // namespace quorvane::testing

#include <QCoreApplication>
#include <chrono>
#include <thread>

template <class Pred>
bool quorvane::testing::pump_until(Pred pred, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
