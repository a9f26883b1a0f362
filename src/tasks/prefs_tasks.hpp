#pragma once
// The account's presence status, the presence heartbeat and the server ping. One call each, one result message each.
#include "runtime/asio.hpp"
#include "state/jobs/prefs.hpp"
#include "state/msg/state_msg.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

//! "friends:setPresenceStatus"; `PrivacyFlagsSet`.
runtime::Task<StateMsg> task_friends_set_presence_status(job::SetPresenceStatus job);
//! "presence:heartbeat" with the status (when not empty) and the activity; `HeartbeatDone`
//! whatever happened.
runtime::Task<StateMsg> task_presence_heartbeat_2(job::Heartbeat job);
//! "presence:heartbeat" with the token alone, timed; `PresenceHeartbeatDone` with the whole
//! milliseconds for any reply, none when the call itself failed.
runtime::Task<StateMsg> task_presence_heartbeat(job::Ping job);

}  // namespace quorvane::tasks
