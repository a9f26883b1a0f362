#pragma once
// The client as the handler of "ozmira://" links for the current user. An installed copy has its
// desktop entry (share/applications/quorvane.desktop under its prefix); a copy run from a build
// tree writes an entry of its own in the user's applications folder and makes it the default
// through xdg-mime, but only where no other handler is set and no installed entry exists. Once
// one exists, the next start of either copy takes the build copy's entry back, so a link never
// goes to a build tree that may be gone.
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

//! Whether an installed desktop entry stands in the applications folder of the user's data home
//! or of a folder of $XDG_DATA_DIRS (/usr/local/share and /usr/share when unset).
bool installed_entry_found();

enum class UrlSchemeRegistration {
    Installed,     //!< an installed desktop entry handles the links: a build copy's entry is taken back
    OtherHandler,  //!< the user's handler stays
    Registered,    //!< this copy's entry is written and is the default
};

//! Registers `executable` as described above, asking `xdg-mime query default` for the handler
//! set today; an earlier entry of a build tree's copy is rewritten for this one. Where an
//! installed entry handles the links, a build copy's entry is removed and, where it was the
//! default, the installed entry made the default instead. Blocks while xdg-mime runs. The error
//! says why the handler could not be registered or taken back.
std::expected<UrlSchemeRegistration, std::string> register_url_scheme(const std::filesystem::path& executable);

}  // namespace quorvane::platform
