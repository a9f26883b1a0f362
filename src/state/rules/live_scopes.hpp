#pragma once
// Which server, conversation or voice room the live lists are kept for: read by the subscription
// set to name its keys and by the reducer to drop replies fetched for an earlier choice.
#include <optional>
#include <string>

#include "state/app_state.hpp"

namespace quorvane::rules {

//! The voice room whose participants are shown: the joined voice channel, else the open
//! conversation when it is a voice or group conversation.
std::optional<std::string> voice_room_id(const AppState& state);

}  // namespace quorvane::rules
