#pragma once
// The start-up steps that need no window: the deep-link argument, the environment files, the
// backend URL check, the one-time move of the legacy data folder and the renderer's choice.
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::app {

//! The backend used when API_URL is unset or empty.
constexpr std::string_view builtin_api_url = "http://127.0.0.1:3210";

//! The first argument after the program name that starts with "ozmira://", untrimmed.
std::optional<std::string> deep_link_arg(std::span<const char* const> args);

//! The trimmed base URL, or why it is refused: it must parse as an absolute URL with a host,
//! and be https, or http to this machine (localhost, 127.0.0.1, [::1]) without user info, so
//! the session token never travels in clear to another host.
std::expected<std::string, std::string> check_api_url(std::string_view raw, std::string_view fallback = builtin_api_url);

//! Where the backend's address is set, said on the sign-in view when API_URL is unset or empty
//! (the built-in address is in use): the data folder's ".env", as `--help` says.
std::optional<std::string> builtin_address_hint(std::string_view raw, const std::filesystem::path& data_dir);

//! A second start: hands its link, or without one the request to bring the window forward, to
//! the running instance; gives the exit status. A link the instance did not take is said on
//! standard error with status 1; a window that did not come forward is only said.
int hand_to_running_instance(const std::filesystem::path& instance_dir, const std::optional<std::string>& link);

//! Where a site names the backend (and the rest) for every user of the machine.
inline constexpr std::string_view site_env_file = "/etc/quorvane/env";

//! The environment files in the order they are read: ".env.local" and ".env" beside the program
//! `exe`, in the folder `env_dir` names (QUORVANE_ENV_DIR; empty for none) and in the data
//! folder, then the site's file. Only folders the program chooses, never the working directory.
std::vector<std::filesystem::path> env_files(const std::filesystem::path& exe, std::string_view env_dir,
                                             const std::filesystem::path& data_dir,
                                             const std::filesystem::path& site_file = site_env_file);

//! Loads each file in order; a variable already set keeps its value, so the environment wins
//! over every file and an earlier file over a later one. A missing file is passed over.
void load_env_files(const std::vector<std::filesystem::path>& files);

//! Moves the legacy "Vendrel" folder beside `data_dir` into it once: renamed when `data_dir`
//! does not exist, else merged without overwriting; a marker file in `data_dir` records that
//! it was done, so deleted files never come back at a later start.
void migrate_data_folder(const std::filesystem::path& data_dir);

//! Copies the tree of `from` into `to`; existing files and links are left alone, errors skipped.
void copy_dir_recursive(const std::filesystem::path& from, const std::filesystem::path& to);

//! How the window is drawn.
enum class Renderer {
    Software,  // Qt Quick's own software renderer
    Gpu,       // the graphics stack's default (OpenGL)
    QtChoice,  // the user named Qt's own variable: Qt decides
};

//! The environment's QUORVANE_RENDERER ("software" or "gpu") first, then the setting of the
//! same name; any other value counts as unset. Unset, a Qt backend variable the user set is
//! left to Qt, else software when `only_software_opengl` says OpenGL would be emulated anyway.
Renderer choose_renderer(std::string_view env_choice, std::string_view setting, bool qt_backend_named,
                         bool (*only_software_opengl)(std::string_view display), std::string_view display);

}  // namespace quorvane::app
