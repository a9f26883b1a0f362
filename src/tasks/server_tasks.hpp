#pragma once
// The server area's action tasks: one backend call each (the icon also uploads its file first),
// one result message each, built by the reading rule of the task the request names.
#include "net/client/client.hpp"
#include "runtime/asio.hpp"
#include "state/jobs/servers.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::tasks {

//! The backend function a server task calls.
std::string_view server_task_function(ServerTask task);

runtime::Task<StateMsg> run_server_call(job::Call<ServerTask> call);
//! Uploads the icon as "icon.png" or "icon.jpg", then "servers:setServerIcon" with its storage
//! key; `ServerIconSet` with the icon's URL or the cleaned failure.
runtime::Task<StateMsg> task_servers_set_server_icon(job::SetServerIcon job);

//! The members' last-seen times, a few look-ups at a time; `MemberPresenceLooked`.
runtime::Task<StateMsg> task_look_up_presence(job::LookUpPresence job);

//! The result message of `call` for the call's outcome (exposed for the reading rules' tests).
StateMsg server_call_result(const job::Call<ServerTask>& call, client::Outcome outcome);

}  // namespace quorvane::tasks
