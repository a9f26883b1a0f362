#pragma once
// The options a desktop program answers without starting: --help and --version print and end
// the process before anything else runs (no window, no second-start hand-over).
#include <optional>
#include <ostream>
#include <span>

namespace quorvane::app {

//! The exit status when the arguments after the program name ask for the help or the version
//! (written to `out`); none when the program is to start.
std::optional<int> answer_command_line(std::span<const char* const> args, std::ostream& out);

}  // namespace quorvane::app
