// The audio callbacks run in real time on the device layer's threads: the microphone chain with
// its encoder once per 20 ms of input, the speaker's resampling once per output callback. Each is
// printed as a share of the real time it covers on one core (goal: under 1 %).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "media/audio/mic_processor.hpp"
#include "media/audio/speaker_output.hpp"
#include "runtime/channel.hpp"

namespace {

using namespace quorvane;
using media::MicProcessor;
using media::SpeakerOutput;
using platform::SampleFormat;

std::vector<float> voice_like(std::uint32_t rate, unsigned channels, std::size_t frames) {
    std::vector<float> out;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double v = 0.3 * std::sin(2 * std::numbers::pi * 180 * t) + 0.1 * std::sin(2 * std::numbers::pi * 1100 * t) +
                         0.05 * std::sin(2 * std::numbers::pi * 2900 * t);
        for (unsigned c = 0; c < channels; ++c) out.push_back(static_cast<float>(v));
    }
    return out;
}

template <class T>
std::vector<std::byte> as_device(const std::vector<float>& samples, T (*convert)(float)) {
    std::vector<std::byte> out(samples.size() * sizeof(T));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const T v = convert(samples[i]);
        std::memcpy(out.data() + i * sizeof(T), &v, sizeof(T));
    }
    return out;
}

std::int16_t to_i16(float s) { return static_cast<std::int16_t>(s * 32767.0f); }
float to_f32(float s) { return s; }

//! One 20 ms block of input through the whole chain and the encoder (a packet every block).
void mic_frame(benchmark::State& state, std::uint32_t rate, unsigned channels, SampleFormat format) {
    auto [sender, receiver] = runtime::make_channel<std::vector<std::uint8_t>>();
    MicProcessor mic(channels, rate, std::make_shared<std::atomic<bool>>(false),
                     std::make_shared<std::atomic<float>>(0.008f), std::move(sender));
    const std::size_t frames = rate / 50;
    // A few seconds of signal walked block by block, so the chain sees changing audio.
    const auto signal = voice_like(rate, channels, frames * 150);
    const auto device = format == SampleFormat::I16 ? as_device(signal, to_i16) : as_device(signal, to_f32);
    const std::size_t block_bytes = frames * channels * (format == SampleFormat::I16 ? 2 : 4);
    std::size_t at = 0;
    for (auto _ : state) {
        mic.process_input(format, std::span(device).subspan(at, block_bytes));
        at = (at + block_bytes) % device.size();
        // The session's sender task takes the packets off the channel on another thread.
        while (receiver.try_recv()) {
        }
    }
    state.counters["audio_s"] = 0.020;  // what one iteration stands for
}

//! One output callback of 10 ms, the speaker buffer kept fed by `peers` receive loops.
void speaker_callback(benchmark::State& state, std::uint32_t rate, unsigned channels, SampleFormat format, int peers) {
    auto buffer = std::make_shared<media::SpeakerBuffer>();
    SpeakerOutput speaker(buffer, std::make_shared<std::atomic<bool>>(false), channels, rate);
    std::vector<std::int16_t> second;
    for (const float v : voice_like(media::voice_rate, 1, media::voice_rate)) second.push_back(static_cast<std::int16_t>(v * 32767.0f));
    const auto feed = [&] {
        for (int p = 0; p < peers; ++p) {
            media::speaker_append(*buffer, "peer" + std::to_string(p), second, second.size() * 2);
        }
    };
    feed();
    const std::size_t frames = rate / 100;
    std::vector<std::byte> block(frames * channels * (format == SampleFormat::I16 ? 2 : 4));
    int since_feed = 0;
    for (auto _ : state) {
        speaker.fill(format, block);
        benchmark::DoNotOptimize(block.data());
        if (++since_feed == 50) {  // half a second played: the receive loops' share, not timed
            state.PauseTiming();
            feed();
            state.ResumeTiming();
            since_feed = 0;
        }
    }
    state.counters["audio_s"] = 0.010;
}

BENCHMARK_CAPTURE(mic_frame, 48k_stereo_f32, 48000, 2, SampleFormat::F32);
BENCHMARK_CAPTURE(mic_frame, 44k1_mono_i16, 44100, 1, SampleFormat::I16);
BENCHMARK_CAPTURE(mic_frame, 16k_mono_i16, 16000, 1, SampleFormat::I16);
BENCHMARK_CAPTURE(speaker_callback, 48k_stereo_f32_one_peer, 48000, 2, SampleFormat::F32, 1);
BENCHMARK_CAPTURE(speaker_callback, 44k1_stereo_i16_one_peer, 44100, 2, SampleFormat::I16, 1);
BENCHMARK_CAPTURE(speaker_callback, 48k_stereo_f32_four_peers, 48000, 2, SampleFormat::F32, 4);

class ShareReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // CPU time per iteration in nanoseconds (the default unit), against the audio it covers.
            const auto audio = run.counters.find("audio_s");
            if (audio != run.counters.end()) share_[run.benchmark_name()] = run.GetAdjustedCPUTime() / (audio->second.value * 1e9);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::cout << "\nshare of real time on one core (goal: under 1 %):\n";
        for (const auto& [name, share] : share_) std::cout << "  " << name << ": " << share * 100.0 << " %\n";
    }

private:
    std::map<std::string, double> share_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
