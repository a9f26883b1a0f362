#pragma once
// A test whose private environment (a sound server, an X server) cannot start is skipped with the
// reason, and CTest reports it skipped, not passed. Under CI=true, where every environment must
// run, it fails with the same reason instead.
#include <cstdlib>
#include <string_view>

namespace quorvane::testing {

inline bool environment_required() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace quorvane::testing

//! Ends the test: skipped with `reason`, or failed with it under CI=true.
#define QUORVANE_ENVIRONMENT_MISSING(reason)               \
    do {                                                   \
        if (::quorvane::testing::environment_required()) { \
            FAIL() << reason;                              \
        }                                                  \
        GTEST_SKIP() << reason;                            \
    } while (0)
