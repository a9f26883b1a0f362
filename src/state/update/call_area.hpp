#pragma once
// What other areas of the reducer use of the call's.
#include <optional>

#include "state/app_state.hpp"

namespace quorvane::update {

//! No local call session any more: its role, key, status line and the placed call go, and the
//! call subscription stops with the key.
void end_local_session(CallState& calls);

//! The backend's current call after a change: the ringtone and the notification start with a
//! call that rings here and the ringtone stops when it no longer does; no call ends the
//! session that answered one.
Effect my_call_loaded(AppState& state, std::optional<api::MyCall> call);

}  // namespace quorvane::update
