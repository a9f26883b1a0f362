#pragma once
// Registering the client as the handler of "ozmira://" links for the current user: a desktop
// entry in the user's applications folder, made the default through xdg-mime.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quorvane::platform {

constexpr std::string_view url_scheme_desktop_file = "quorvane-ozmira.desktop";

//! The desktop entry that starts `executable` with the link as its one argument.
std::string url_scheme_desktop_entry(const std::filesystem::path& executable);

//! Writes the entry under $XDG_DATA_HOME/applications (or ~/.local/share/applications) and starts
//! `xdg-mime default <entry> x-scheme-handler/ozmira`, whose process the caller waits for
//! (`wait_program`). The error says why the handler could not be registered.
std::expected<pid_t, std::string> start_url_scheme_registration(const std::filesystem::path& executable);

}  // namespace quorvane::platform
