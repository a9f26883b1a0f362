#pragma once
// "room-voice:{channel}": runs the voice room's session for the joined channel and forwards each
// of its events, in order, as `SubscriptionStreamEvent`.
#include <functional>
#include <optional>

#include "media/room/room_voice.hpp"
#include "state/app_state.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::subscriptions {

//! The session's inputs as the state holds them for the joined room; none without a joined
//! channel or a signed-in session. The switches, the noise gate and the gains are the state's
//! own cells, which the reducer keeps writing while the session reads them.
std::optional<media::RoomVoiceSession> room_voice_session(const AppState& state);

//! The session runner; the shipped one is `media::run_room_voice`. The task it returns must own
//! what it uses.
using RoomVoiceRunner = std::function<runtime::Task<void>(media::RoomVoiceSession, media::VoiceRoomEventSender)>;

//! Starts the session as a task of its own and posts its events until they end or the app
//! channel closes; when this task is aborted, the session is aborted too. A session that ended
//! by itself (it could not start, or the room was full) is not started again while the user
//! stays joined: the task then waits to be aborted with its key.
runtime::Task<void> forward_room_voice_events(AppSender tx, media::RoomVoiceSession session,
                                              RoomVoiceRunner run = media::run_room_voice);

}  // namespace quorvane::subscriptions
