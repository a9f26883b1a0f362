#pragma once
// What every device test shares: the private server (or why it could not start) and a check
// that skips a test with that reason.
#include <gtest/gtest.h>

#include <string>

#include "pulse_server.hpp"

namespace quorvane::testing {

extern PulseServer* pulse;
extern std::string pulse_failure;

class PulseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (pulse == nullptr) GTEST_SKIP() << "no private PulseAudio server: " << pulse_failure;
    }
};

}  // namespace quorvane::testing
