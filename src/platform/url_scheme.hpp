#pragma once
// The client as the handler of "ozmira://" links for the current user. An installed copy has its
// desktop entry (share/applications/quorvane.desktop under its prefix) and writes nothing; a copy
// run from a build tree writes an entry of its own in the user's applications folder and makes it
// the default through xdg-mime, but only where no other handler is set.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane::platform {

constexpr std::string_view url_scheme_mime_type = "x-scheme-handler/ozmira";
//! The entry a copy run from a build tree writes for itself.
constexpr std::string_view url_scheme_desktop_file = "quorvane-ozmira.desktop";
//! The entry installed beside the program.
constexpr std::string_view installed_desktop_file = "quorvane.desktop";

//! The desktop entry that starts `executable` with the link as its one argument.
std::string url_scheme_desktop_entry(const std::filesystem::path& executable);

//! Whether `executable` is an installed copy: its prefix (the folder above its own) holds the
//! installed desktop entry in share/applications.
bool installed_with_desktop_entry(const std::filesystem::path& executable);

enum class UrlSchemeRegistration {
    Installed,     //!< the installed desktop entry handles the links: nothing written
    OtherHandler,  //!< the user's handler stays
    Registered,    //!< this copy's entry is written and is the default
};

//! Registers `executable` as described above, asking `xdg-mime query default` for the handler
//! set today; an earlier entry of a build tree's copy is rewritten for this one. Blocks while
//! xdg-mime runs. The error says why the handler could not be registered.
std::expected<UrlSchemeRegistration, std::string> register_url_scheme(const std::filesystem::path& executable);

}  // namespace quorvane::platform
