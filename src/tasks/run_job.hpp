#pragma once
// The running task behind each task request of an effect.
#include "runtime/asio.hpp"
#include "state/job.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::tasks {

//! The task that `job` asks for; it ends with its one result message.
runtime::Task<StateMsg> run_job(Job job);

}  // namespace quorvane::tasks
