#pragma once
// What replacing the running program with a newer copy needs of the system: where the program
// lives, whether this user may replace it, the replacement itself and a fresh start of it.
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quorvane::platform {

//! The running program's file (/proc/self/exe).
std::expected<std::filesystem::path, std::string> executable_path();

//! Whether this user may put a new file over `executable`: both it and its folder are writable.
//! A system-wide installation is not, and is left to the tool that installed it.
bool can_replace(const std::filesystem::path& executable);

//! Writes `bytes` to `path` whole, readable by this user only; an existing file is replaced and a
//! link at `path` is refused rather than followed. The error is the system's description.
std::expected<void, std::string> write_private_file(const std::filesystem::path& path,
                                                    std::span<const std::uint8_t> bytes);

//! Moves `replacement` over `target` in one rename, giving it `target`'s mode bits first, so
//! the program stays executable and nothing ever sees a half-written file.
std::expected<void, std::string> replace_keeping_mode(const std::filesystem::path& replacement,
                                                      const std::filesystem::path& target);

//! Starts `argv[0]` (a path) with the arguments as given in a session of its own, so it outlives
//! this process; it is not waited for.
std::expected<void, std::string> spawn_detached(const std::vector<std::string>& argv);

}  // namespace quorvane::platform
