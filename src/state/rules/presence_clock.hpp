#pragma once
// The time the state judges a friend's presence at.
#include <cstdint>

#include "records/rules/presence.hpp"
#include "state/app_state.hpp"

namespace quorvane {

//! The step's time while the server link is up; the moment it went while it is down: no presence
//! notice can come meanwhile, so the backend's last word stands.
inline std::int64_t presence_now(const AppState& state) {
    const auto& c = state.connection;
    return api::presence_time(c.link_lost, c.link_lost_at_ms, state.now.wall_ms);
}

}  // namespace quorvane
