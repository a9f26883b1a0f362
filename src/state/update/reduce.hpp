#pragma once
// The reducer as its callers use it: `reduce` (area_reducers.hpp) with the state, the whole StateMsg and
// every job complete, so that a caller can build any message and read the effects a step returns.
// Files of the reducer layer include area_reducers.hpp and their areas' headers instead.
#include "state/job.hpp"
#include "state/msg/state_msg.hpp"
#include "state/update/area.hpp"
#include "state/update/area_reducers.hpp"
