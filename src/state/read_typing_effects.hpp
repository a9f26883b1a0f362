#pragma once
// The two calls the reducer makes while the user reads and types in a conversation. Signed out
// (no client or no session) they are the empty effect: nothing is sent.
#include <string>

#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane {

//! Marks the conversation read on the backend, and shows it read at once: the backend need not
//! announce a read mark, so the list would say unread until its next read.
Effect mark_read_effect(AppState& state, std::string conversation_id);
Effect set_typing_effect(const AppState& state, std::string conversation_id, bool typing);

}  // namespace quorvane
