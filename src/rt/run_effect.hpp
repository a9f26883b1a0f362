#pragma once
// The effect runner: starts the tasks a reducer step asked for.
#include "runtime/asio.hpp"
#include "state/job.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::rt {

//! Spawns each task of `effect` on `ex`, depth first in list order, detached: nothing waits for
//! a task and nothing cancels it. Each task's one message goes to `tx`; on a closed channel it
//! is dropped.
void run_effect(Effect effect, const AppSender& tx, const runtime::Executor& ex);

//! Awaits `task` and sends its message (the wrapper every task runs in).
runtime::Task<void> run_task(runtime::Task<StateMsg> task, AppSender tx);

}  // namespace quorvane::rt
