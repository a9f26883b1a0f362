#pragma once
// The follow-up message as a task: apart from the other jobs, so that emit_message.cpp, which
// completes every message, does not complete every job as well.
#include "state/message_box.hpp"

namespace quorvane::job {

//! Delivers a ready message as a task result: it reaches the app channel behind the messages
//! already waiting, so a follow-up is never handled inside the step that made it. Boxed, so
//! that completing Job does not complete every message.
struct Emit { MessageBox msg; };

}  // namespace quorvane::job
