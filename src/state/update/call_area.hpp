#pragma once
// What other areas of the reducer use of the call's.
#include <optional>

#include "state/app_state.hpp"

namespace quorvane::update {

//! No local call session any more: its role, key, status line and the placed call go, and the
//! call subscription stops with the key.
void end_local_session(CallState& calls);

//! Both mute switches back to live, in place: a voice room or a session that still holds them
//! follows, where new switches would leave it reading the old ones.
void unmute_in_place(CallState& calls);

//! The backend's current call after a change: the ringtone and the notification start with a
//! call that rings here and the ringtone stops when it no longer does; no call ends the
//! session that answered one.
Effect my_call_loaded(AppState& state, std::optional<api::MyCall> call);

}  // namespace quorvane::update
