#pragma once
// The processes of this machine as activity detection reads them: the one behind the focused
// window and the names of all of them. Every failure gives an empty answer, never an error.
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorvane::platform {

//! The process that owns the X11 desktop's active window (_NET_ACTIVE_WINDOW, then its
//! _NET_WM_PID); none without an X server, a window manager that names it or a window.
std::optional<pid_t> foreground_process();

//! The executable path of a process (/proc/<pid>/exe); none when it is gone or not readable.
std::optional<std::string> process_executable(pid_t pid);

//! The kernel's short name of a process (/proc/<pid>/comm, at most 15 bytes); empty when it is
//! gone or not readable.
std::string process_name(pid_t pid);

//! The program name of every process, in /proc order: its executable path where this user may
//! read it, else the kernel's short name of the process.
std::vector<std::string> running_process_names();

}  // namespace quorvane::platform
