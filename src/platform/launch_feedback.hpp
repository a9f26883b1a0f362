#pragma once
// The desktop's launch feedback (the X startup-notification protocol): a launcher that started
// the program with DESKTOP_STARTUP_ID shows it as starting until the program says it is up. A
// second start that hands over to the running window has no window of its own to say so, and
// without the "remove" message the launcher's busy cursor would spin until it times out.
#include <string>
#include <string_view>

namespace quorvane::platform {

//! The protocol's "remove" message for `startup_id`, its value quoted where it must be.
std::string launch_remove_message(std::string_view startup_id);

//! Ends the launch feedback of this start: sends "remove" for DESKTOP_STARTUP_ID on the X display
//! and unsets the variable. Nothing without either.
void end_launch_feedback();

}  // namespace quorvane::platform
