#pragma once
// What every device test shares: the private server (or why it could not start) and a check
// that skips a test with that reason (fails it under CI=true).
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

class PulseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (pulse == nullptr) QUORVANE_ENVIRONMENT_MISSING("no private PulseAudio server: " << pulse_failure);
    }
};

}  // namespace quorvane::testing
