#pragma once
// The account's preference, privacy and presence tasks, the presence heartbeat and the server
// ping. One call each, one result message each.
#include "runtime/asio.hpp"
#include "state/jobs/prefs.hpp"
#include "state/msg/state_msg.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

//! "prefs:setStoreChatHistory"; `StoreChatHistorySet` with the flag sent, or the error (a
//! failure text cleaned, a reply's error as it came).
runtime::Task<StateMsg> task_prefs_set_store_chat_history(job::SetStoreChatHistory job);
//! "prefs:setPrivacyFlags" with one switch; `PrivacyFlagsSet`.
runtime::Task<StateMsg> task_prefs_set_privacy_flags(job::SetPrivacyFlag job);
//! "friends:setPresenceStatus"; `PrivacyFlagsSet`.
runtime::Task<StateMsg> task_friends_set_presence_status(job::SetPresenceStatus job);
//! "prefs:signOutOtherSessions"; `OtherSessionsSignedOut` with the reply's `killed` count, every
//! error text cleaned.
runtime::Task<StateMsg> task_prefs_sign_out_other_sessions(job::SignOutOtherSessions job);
//! "presence:heartbeat" with the status (when not empty) and the activity; `HeartbeatDone`
//! whatever happened.
runtime::Task<StateMsg> task_presence_heartbeat_2(job::Heartbeat job);
//! "presence:heartbeat" with the token alone, timed; `PresenceHeartbeatDone` with the whole
//! milliseconds for any reply, none when the call itself failed.
runtime::Task<StateMsg> task_presence_heartbeat(job::Ping job);

}  // namespace quorvane::tasks
