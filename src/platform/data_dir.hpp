#pragma once
// The per-user roaming folder under which the client keeps its data folder.
#include <filesystem>
#include <optional>

namespace quorvane::platform {

//! APPDATA when set (a Windows profile, or a test that moves the folder), else
//! $XDG_CONFIG_HOME when it is an absolute path, else ~/.config. None when no home is known.
std::optional<std::filesystem::path> roaming_app_data_dir();

//! The client's data folder: the roaming folder with "Quorvane" appended, or "./Quorvane" when
//! the roaming folder is unknown. Only computes the path; read once, at start-up.
std::filesystem::path app_data_folder();

//! Where per-user data that must not roam lives: $XDG_DATA_HOME when absolute, else
//! ~/.local/share. None when no home is known.
std::optional<std::filesystem::path> local_data_home();

}  // namespace quorvane::platform
