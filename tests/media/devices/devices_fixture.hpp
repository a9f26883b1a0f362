#pragma once
// What every device test shares: the private server (or why it could not start), a check that
// skips a test with that reason (fails it under CI=true), and a microphone hook that collects.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/audio_devices.hpp"
#include "pulse_server.hpp"
#include "util/environment.hpp"

namespace quorvane::testing {

extern PulseServer* pulse;
extern std::string pulse_failure;

//! Modules of the sound server for one test, unloaded at its end whatever happens.
struct LoadedModules {
    std::vector<std::uint32_t> indices;
    void load(const std::string& module) { indices.push_back(pulse->load(module)); }
    ~LoadedModules() {
        for (auto it = indices.rbegin(); it != indices.rend(); ++it) pulse->unload(*it);
    }
};

//! What a microphone stream delivered. The stream's thread may deliver a last block after its
//! stop is sent, so the hook shares this rather than pointing into the test's frame.
struct Captured {
    std::mutex mutex;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::vector<float> samples;
    std::vector<std::size_t> blocks;  // the frames of each block
};

inline media::MicProcessorFactory collect_into(std::shared_ptr<Captured> c) {
    return [c](std::uint16_t channels, std::uint32_t rate) {
        {
            std::lock_guard lock(c->mutex);
            c->channels = channels;
            c->rate = rate;
        }
        return [c](std::span<const float> block) {
            std::lock_guard lock(c->mutex);
            c->samples.insert(c->samples.end(), block.begin(), block.end());
            c->blocks.push_back(block.size());
        };
    };
}

class PulseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (pulse == nullptr) QUORVANE_ENVIRONMENT_MISSING("no private PulseAudio server: " << pulse_failure);
    }
};

}  // namespace quorvane::testing
