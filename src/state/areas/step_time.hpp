#pragma once
// The time a step runs at. The loop reads the clocks once before each step; the reducers and the
// snapshot of that step take the time from here, so a step agrees with itself and a test sets it.
#include <cstdint>

#include "state/areas/mono_clock.hpp"

namespace quorvane {

struct StepTime {
    //! The system clock in milliseconds since the epoch: the times shown, sent and compared with
    //! the backend's.
    std::int64_t wall_ms = 0;
    //! The steady clock: the state's timers and deadlines, which a change of the system time
    //! does not move.
    MonoClock::time_point mono{};
};

}  // namespace quorvane
