/*
 * A case fills an AudioScript, wraps it in a ScriptedInput or ScriptedOutput and sets the device
 * on a ScriptedHost, where the code under test finds it. Building a stream copies the script into
 * a ScriptedStream, whose play() runs through the blocks on the caller's thread before it returns.
 * An output and its streams share one Played, so a case can still read what was written after the
 * stream is gone.
 */
#pragma once
// A scripted audio host for the device layer's tests below the real one: inputs hand their
// stream's callback the blocks a case gives when started; outputs ask their callback for the
// blocks a case names and keep what it wrote. Each step can be made to fail or to stall.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_output.hpp"

namespace quorvane::testing {

//! The bytes of `values` as a device block holds them.
template <class T>
std::vector<std::byte> bytes_of(std::initializer_list<T> values) {
    // Sized in bytes, in the machine's own byte order: three 16-bit values give six bytes.
    std::vector<std::byte> out(values.size() * sizeof(T));
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

struct AudioScript {
    // Reported as the device's default; nothing here checks the blocks against it.
    platform::StreamConfig config{1, 48000, platform::SampleFormat::I16};
    std::vector<std::vector<std::byte>> blocks;  // input: delivered at play; output: sizes asked for
    // Each step fails with its text when that is not empty, so a failure always carries a message.
    std::string config_error, build_error, play_error;
    // Null means no wait. Copies of the script share the one latch, and once it has counted down,
    // later builds pass straight through.
    std::shared_ptr<std::latch> hold;  // the build waits for it: a stalled device
};

// What an output stream's callback wrote, and whether the stream is still alive.
struct Played {
    // Guards both fields below, since a stream may write on another thread than the one reading.
    std::mutex mutex;
    std::vector<std::vector<std::byte>> blocks;
    bool dropped = false;
};

// Serves both directions, with one callback set and the other empty. An output callback needs a
// non-null `played`, which play() dereferences.
class ScriptedStream : public platform::AudioStream {
public:
    ScriptedStream(AudioScript s, platform::InputCallback in, platform::OutputCallback out, std::shared_ptr<Played> played)
        : script_(std::move(s)), in_(std::move(in)), out_(std::move(out)), played_(std::move(played)) {}
    // Input streams carry no Played. For an output the mark is set even if play() was never
    // called.
    ~ScriptedStream() override {
        if (!played_) return;
        std::lock_guard lock(played_->mutex);
        played_->dropped = true;
    }
    std::expected<void, std::string> play() override {
        if (!script_.play_error.empty()) return std::unexpected(script_.play_error);
        // By value: the callback fills the copy, which is then moved into Played, so the script
        // stays intact and a second play() starts from the same blocks.
        for (auto b : script_.blocks) {
            if (in_) in_(b);
            if (out_) {
                // Called before the lock is taken, so a slow callback doesn't keep a reader of
                // Played waiting.
                out_(b);
                std::lock_guard lock(played_->mutex);
                played_->blocks.push_back(std::move(b));
            }
        }
        return {};
    }

private:
    AudioScript script_;
    platform::InputCallback in_;
    platform::OutputCallback out_;
    std::shared_ptr<Played> played_;
};

class ScriptedInput : public platform::AudioInputDevice {
public:
    ScriptedInput(std::string name, AudioScript s) : name_(std::move(name)), script_(std::move(s)) {}
    std::optional<std::string> name() const override {
        if (name_.empty()) return std::nullopt;  // an unreadable name
        return name_;
    }
    std::expected<platform::StreamConfig, std::string> default_input_config() const override {
        if (!script_.config_error.empty()) return std::unexpected(script_.config_error);
        return script_.config;
    }
    std::expected<std::unique_ptr<platform::AudioStream>, std::string> build_input_stream(
        const platform::StreamConfig&, platform::InputCallback data, platform::StreamErrorCallback) override {
        // The wait comes before the error check, so a script can stall first and then fail.
        if (script_.hold) script_.hold->wait();
        if (!script_.build_error.empty()) return std::unexpected(script_.build_error);
        return std::make_unique<ScriptedStream>(script_, std::move(data), nullptr, nullptr);
    }

private:
    std::string name_;
    AudioScript script_;
};

class ScriptedOutput : public platform::AudioOutputDevice {
public:
    ScriptedOutput(std::string name, AudioScript s)
        : name_(std::move(name)), script_(std::move(s)), played(std::make_shared<Played>()) {}
    // Unlike the input, an empty name is returned as an empty string.
    std::optional<std::string> name() const override { return name_; }
    std::expected<platform::StreamConfig, std::string> default_output_config() const override {
        if (!script_.config_error.empty()) return std::unexpected(script_.config_error);
        return script_.config;
    }
    std::expected<std::unique_ptr<platform::AudioStream>, std::string> build_output_stream(
        const platform::StreamConfig&, platform::OutputCallback data, platform::StreamErrorCallback) override {
        if (script_.hold) script_.hold->wait();
        if (!script_.build_error.empty()) return std::unexpected(script_.build_error);
        return std::make_unique<ScriptedStream>(script_, nullptr, std::move(data), played);
    }

private:
    std::string name_;
    AudioScript script_;

public:
    // Shared by every stream built from this output: blocks accumulate across them, and `dropped`
    // stays true once the first one is destroyed.
    std::shared_ptr<Played> played;
};

class ScriptedHost : public platform::AudioHost, public platform::AudioOutputHost {
public:
    std::vector<platform::AudioInputHandle> inputs;
    std::vector<platform::AudioOutputHandle> outputs;
    platform::AudioInputHandle default_input;
    platform::AudioOutputHandle default_output;
    // Fails both listings but leaves the default devices available; those are set separately and
    // need not appear in the lists.
    bool cannot_list = false;

    std::expected<std::vector<platform::AudioInputHandle>, std::string> input_devices() const override {
        if (cannot_list) return std::unexpected(std::string("no host"));
        return inputs;
    }
    platform::AudioInputHandle default_input_device() const override { return default_input; }
    std::expected<std::vector<platform::AudioOutputHandle>, std::string> output_devices() const override {
        if (cannot_list) return std::unexpected(std::string("no host"));
        return outputs;
    }
    platform::AudioOutputHandle default_output_device() const override { return default_output; }
};

}  // namespace quorvane::testing
