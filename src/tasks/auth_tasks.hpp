#pragma once
// The account tasks of the sign-in road: sign-in and sign-up, the restore through "auth:me",
// sign-out, the device announcement, the password reset and the e-mail verification. One call
// each, one result message each.
#include <string>

#include "runtime/asio.hpp"
#include "state/jobs/connection.hpp"
#include "state/msg/state_msg.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

//! The call's function, its reply read into the task's result message: `SignedIn` with the
//! session or the call's failure; `CurrentUserLoaded` with the own user under the saved token, or
//! the error as the call gave it (the reducer tells a refused token from an unreachable backend
//! by it); `CallRequestDone` for the device announcement whatever the call gives; the others
//! with the call's failure, if any.
runtime::Task<StateMsg> run_connection_call(job::Call<ConnectionTask> call);

}  // namespace quorvane::tasks
