#pragma once
// The time the state judges a friend's presence at.
#include <cstdint>

#include "records/rules/presence.hpp"
#include "state/areas/connection.hpp"
#include "util/time_text.hpp"

namespace quorvane {

//! Now while the server link is up; the moment it went while it is down: no presence notice can
//! come meanwhile, so the backend's last word stands.
inline std::int64_t presence_now(const ConnectionState& c) {
    return api::presence_time(c.link_lost, c.link_lost_at_ms, util::now_millis());
}

}  // namespace quorvane
