#pragma once
// The account's presence status, the presence heartbeat and the server ping. One call each, one result message each.
#include "runtime/asio.hpp"
#include "state/jobs/prefs.hpp"
#include "state/msg/state_msg.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

//! The presence status (`PrivacyFlagsSet`) and the tick's heartbeat (`HeartbeatDone` whatever
//! happened).
runtime::Task<StateMsg> run_prefs_call(job::Call<PrefsTask> call);
//! "presence:heartbeat" with the token alone, timed; `PresenceHeartbeatDone` with the whole
//! milliseconds for any reply, none when the call itself failed.
runtime::Task<StateMsg> task_presence_heartbeat(job::Ping job);

}  // namespace quorvane::tasks
