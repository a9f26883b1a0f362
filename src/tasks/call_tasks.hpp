#pragma once
// The call's own requests: declining a call and ending one. One call each, `CallRequestDone`.
// The voice room's join and leave, `VoiceJoinLeaveDone`.
#include "runtime/asio.hpp"
#include "state/jobs/calls.hpp"
#include "state/msg/state_msg.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

//! The decline and the hang-up report the failure text as it came, or the error reply's text;
//! the end after a failed call reports nothing whatever happens.
runtime::Task<StateMsg> run_calls_call(job::Call<CallsTask> call);

//! A voice room's join: the backend hears it only when a microphone and a speaker are there;
//! otherwise `VoiceJoinLeaveDone` refuses it, saying which is missing.
runtime::Task<StateMsg> run_join_voice_room(job::JoinVoiceRoom j);

}  // namespace quorvane::tasks
