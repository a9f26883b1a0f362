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

//! Creates `dir` and every missing folder above it with 0700: nothing the client keeps is for
//! other users. A folder that exists is left as it is.
void create_private_folders(const std::filesystem::path& dir);

//! Takes group and other access away from a folder of this user's that has any (one made
//! before, or restored from a backup with another umask). Another user's folder and a link are
//! left as they are.
void make_folder_private(const std::filesystem::path& dir);

}  // namespace quorvane::platform
