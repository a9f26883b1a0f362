#pragma once
// The options a desktop program answers without starting: --help and --version print and end
// the process before anything else runs (no window, no second-start hand-over), and so does an
// option it does not know, with the usage on standard error.
#include <optional>
#include <ostream>
#include <span>

namespace quorvane::app {

//! The exit status when the arguments after the program name ask for the help or the version
//! (written to `out`, 0) or hold an option it does not know (the usage written to `err`, 2);
//! none when the program is to start.
std::optional<int> answer_command_line(std::span<const char* const> args, std::ostream& out, std::ostream& err);

}  // namespace quorvane::app
