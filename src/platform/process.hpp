#pragma once
// Starting helper programs with an argument vector: no shell ever parses an argument.
#include <expected>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorvane::platform {

//! Starts `argv[0]` (looked up on PATH) with the arguments as given, its output discarded and
//! with default signal handling. The error text says why it could not start.
std::expected<pid_t, std::string> spawn_program(const std::vector<std::string>& argv);

//! Waits for a started program; its exit status, or -1 when it did not exit normally.
int wait_program(pid_t pid);

//! Runs `argv[0]` (looked up on PATH) to its end and gives what it wrote to standard output. The
//! error says why it could not start, or that it failed (an exit status other than 0).
std::expected<std::string, std::string> program_output(const std::vector<std::string>& argv);

}  // namespace quorvane::platform
