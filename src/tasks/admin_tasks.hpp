#pragma once
// The staff console's tasks (counters, user detail, role, ban, mute, session revocation, the
// report queue) and the bots page's. One backend call each, one result message each.
#include "runtime/asio.hpp"
#include "state/jobs/admin.hpp"
#include "state/msg/state_msg.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

//! The argument object of "admin:setBanned" / "admin:setMuted" for `j`.
Args restriction_args(const job::SetUserRestriction& j);

//! The call's function, its reply read into the task's result message.
runtime::Task<StateMsg> run_admin_call(job::Call<AdminTask> call);
//! Success posts the done variant; a failure the failed one with the snapshot handed back.
runtime::Task<StateMsg> task_admin_set_restriction(job::SetUserRestriction j);

}  // namespace quorvane::tasks
