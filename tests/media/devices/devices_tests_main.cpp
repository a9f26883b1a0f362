// The device tests run Qt Multimedia's real device layer against a private PulseAudio server,
// started before the application object so that Qt's sound-server connection goes to it, with
// its standard devices (PulseServer::load_standard_devices). CTest runs each case in a process
// of its own, so each has a server of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <csignal>

#include "devices_fixture.hpp"

namespace quorvane::testing {
PulseServer* pulse = nullptr;
std::string pulse_failure;
}  // namespace quorvane::testing

int main(int argc, char** argv) {
    namespace t = quorvane::testing;
    signal(SIGPIPE, SIG_IGN);  // the microphone's pipe closes when a test unloads it
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases (CTest's discovery) needs no server.
    if (!GTEST_FLAG_GET(list_tests)) {
        auto server = t::PulseServer::start();
        if (server) {
            t::pulse = *server;
            t::pulse->load_standard_devices();
        } else {
            t::pulse_failure = server.error();
        }
    }
    int rc = 0;
    {
        QCoreApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    delete t::pulse;
    return rc;
}
