#pragma once
// The two calls the reducer makes while the user reads and types in a conversation. Signed out
// (no client or no session) they are the empty effect: nothing is sent.
#include <string>

#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane {

Effect mark_read_effect(const AppState& state, std::string conversation_id);
Effect set_typing_effect(const AppState& state, std::string conversation_id, bool typing);

}  // namespace quorvane
