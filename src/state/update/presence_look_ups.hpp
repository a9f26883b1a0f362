#pragma once
// The look-ups of people's presence (and of what else the backend tells of them with it): each
// user asked once within `AppState::presence_refresh`, and once more after an answer then on its
// way when news came meanwhile. The member column and the outbox, which waits for a friend's
// key, ask here; the answers come back as `msg::MemberPresenceLooked`.
#include <string>
#include <vector>

#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane::update {

//! Looks up the users of `ids` not asked for within the refresh period.
Effect look_up_presence(AppState& state, std::vector<std::string> ids);
//! News of the users of `ids`: those whose look-up is on its way are asked again once it came.
Effect look_up_noticed(AppState& state, std::vector<std::string> ids);

}  // namespace quorvane::update
