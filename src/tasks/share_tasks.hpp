#pragma once
// The screen-share picker's listing of screens and windows, on a blocking thread.
#include "runtime/asio.hpp"
#include "state/jobs/calls.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::tasks {

//! `ShareSourcesLoaded` with the sources and the notice of `list_share_sources`; an empty list
//! when the blocking thread failed.
runtime::Task<StateMsg> task_blocking_c(job::ListShareSources j);

}  // namespace quorvane::tasks
