#pragma once
// The clock of the state's timers and deadlines: steady, so a changed system time moves none.
#include <chrono>

namespace quorvane {

using MonoClock = std::chrono::steady_clock;

}  // namespace quorvane
