#pragma once
// The voice room of a voice channel or group in the reducer: joining and leaving it, and the
// room's status line.
#include "state/app_state.hpp"
#include "state/msg/calls.hpp"

namespace quorvane::update {

//! Joins the open conversation's voice room: the backend is asked first, the room changes with
//! its answer.
Effect join_voice(AppState& state);
//! Leaves the room at once (its session stops with its key) and tells the backend after.
Effect leave_voice(AppState& state);
Effect voice_join_leave_done(AppState& state, msg::VoiceJoinLeaveDone& done);
//! An event of the room's session: its status line, and its failures on the chat's error line.
Effect voice_room_event(AppState& state, msg::SubscriptionStreamEvent& m);

}  // namespace quorvane::update
