#pragma once
// A task's result message from one area's message.
#include <utility>

#include "state/msg/state_msg.hpp"

namespace quorvane::tasks {

//! `m` as the whole message, built in place: converting it to its area and the area to StateMsg
//! weighs it against every other alternative of both, which costs more to compile than the task.
template <class Area, class Msg>
StateMsg area_message(Msg m) {
    return StateMsg{std::in_place_type<Area>, Area{std::in_place_type<Msg>, std::move(m)}};
}

}  // namespace quorvane::tasks
