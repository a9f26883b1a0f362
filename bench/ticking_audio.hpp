/*
 * Stands in for a sound card: a host hands out one input and one output device, and each device
 * builds streams that run a callback on a thread of their own. The input side fills a block with a
 * sine and hands it on as bytes; the output side lends a block for the callback to fill and drops
 * the result. A stream does nothing until play() starts its thread, and its destructor stops and
 * joins it. Both devices report one shared format and build to it, whatever config the caller asks
 * for.
 */
#pragma once
// Audio devices for the call and voice benchmarks: streams that call their callback every 10 ms
// on a thread of their own, as a sound card does, the input playing a sine of its own frequency.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "platform/audio_input.hpp"
#include "platform/audio_output.hpp"

namespace quorvane::bench {

namespace q = quorvane;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t device_rate = 48000;
// 480 frames at 48000 a second last 10 ms, so this, the rate and the step in play() have to change
// together.
constexpr std::size_t block_frames = 480;  // 10 ms

// A stream that calls its callback every 10 ms on a thread of its own, as a sound card does.
class TickingStream : public q::platform::AudioStream {
public:
    // An empty callback switches its direction off; each device below passes just one.
    TickingStream(q::platform::InputCallback in, q::platform::OutputCallback out, double frequency)
        : in_(std::move(in)), out_(std::move(out)), frequency_(frequency) {}
    // The flag has to be set before the join, as the loop ends on nothing else. A stream that was
    // never played has no thread to join.
    ~TickingStream() override {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::expected<void, std::string> play() override {
        thread_ = std::thread([this] {
            std::vector<std::int16_t> block(block_frames);
            // Runs on across blocks, so the sine has no jump at their edges: the second block
            // starts at n = 480.
            std::uint64_t n = 0;
            auto next = Clock::now();
            while (!stop_) {
                if (in_) {
                    for (auto& s : block) s = std::int16_t(12000 * std::sin(2 * M_PI * frequency_ * double(n++) / device_rate));
                    in_(std::as_bytes(std::span(block)));
                }
                if (out_) out_(std::as_writable_bytes(std::span(block)));
                // Steps from the last deadline, not from now, so the callback's own time does not
                // stretch the period: after 3 ms of work the sleep is 7 ms. After a delay, blocks
                // follow at once until the pace is caught up.
                next += 10ms;
                std::this_thread::sleep_until(next);
            }
        });
        return {};
    }

private:
    q::platform::InputCallback in_;
    q::platform::OutputCallback out_;
    double frequency_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Has to match what play() produces: 16-bit samples, one to a frame.
inline const q::platform::StreamConfig config{1, device_rate, q::platform::SampleFormat::I16};

class TickingInput : public q::platform::AudioInputDevice {
public:
    explicit TickingInput(double f) : f_(f) {}
    std::optional<std::string> name() const override { return "Ticking input"; }
    std::expected<q::platform::StreamConfig, std::string> default_input_config() const override { return config; }
    std::expected<std::unique_ptr<q::platform::AudioStream>, std::string> build_input_stream(
        const q::platform::StreamConfig&, q::platform::InputCallback data, q::platform::StreamErrorCallback) override {
        return std::make_unique<TickingStream>(std::move(data), nullptr, f_);
    }

private:
    double f_;
};

class TickingOutput : public q::platform::AudioOutputDevice {
public:
    std::optional<std::string> name() const override { return "Ticking output"; }
    std::expected<q::platform::StreamConfig, std::string> default_output_config() const override { return config; }
    std::expected<std::unique_ptr<q::platform::AudioStream>, std::string> build_output_stream(
        const q::platform::StreamConfig&, q::platform::OutputCallback data, q::platform::StreamErrorCallback) override {
        // The frequency is not read here, as the sine is made only for an input callback.
        return std::make_unique<TickingStream>(nullptr, std::move(data), 0);
    }
};

class TickingHost : public q::platform::AudioHost, public q::platform::AudioOutputHost {
public:
    explicit TickingHost(double f) : input_(std::make_shared<TickingInput>(f)), output_(std::make_shared<TickingOutput>()) {}
    std::expected<std::vector<q::platform::AudioInputHandle>, std::string> input_devices() const override {
        return std::vector<q::platform::AudioInputHandle>{input_};
    }
    q::platform::AudioInputHandle default_input_device() const override { return input_; }
    std::expected<std::vector<q::platform::AudioOutputHandle>, std::string> output_devices() const override {
        return std::vector<q::platform::AudioOutputHandle>{output_};
    }
    q::platform::AudioOutputHandle default_output_device() const override { return output_; }

private:
    q::platform::AudioInputHandle input_;
    q::platform::AudioOutputHandle output_;
};

}  // namespace quorvane::bench
