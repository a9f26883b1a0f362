#pragma once
// The profile card: open (load the profile), fill, close.
#include "state/app_state.hpp"
#include "state/msg/friends.hpp"

namespace quorvane::update {

Effect open_profile(AppState& state, msg::OpenProfile m);
Effect profile_loaded(AppState& state, msg::DataVariant m);
Effect close_profile(AppState& state);

}  // namespace quorvane::update
