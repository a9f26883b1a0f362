#pragma once
// The three small files that carry the user's choices and sign-in across restarts:
// "settings.json" (plain, replaced atomically), "session.txt" (protected) and
// "panel_prefs.txt" (plain). A file that cannot be read gives the defaults; a settings file that
// cannot be read is kept aside first, and a failed write is returned for the user to hear of.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/stores/settings_record.hpp"

namespace quorvane::crypto {

//! The stored record; the default record when "settings.json" is missing. A file that is no
//! JSON object is kept aside (the line for the user goes to `notices`) and gives the defaults.
//! Read first at every start, it makes the data folder the user's alone (0700) when it is not.
PersistedSettings load_settings(const std::filesystem::path& data_dir, std::vector<std::string>* notices = nullptr);
std::expected<void, std::string> save_settings(const std::filesystem::path& data_dir, const PersistedSettings& settings);

//! The two pure halves of the settings file, for the store and its tests. A value of the wrong
//! type drops that entry alone (a map's item alone); none when the text is no JSON object.
std::optional<PersistedSettings> parse_settings(std::string_view text);
std::string render_settings(const PersistedSettings& settings);

//! The saved sign-in: its trimmed token, or the line that says why a sealed "session.txt" that is
//! there cannot be opened now (a locked or unanswering keyring, a key file not fit to use); the
//! file is then left as it is. Neither when there is no usable file.
struct SavedSession {
    std::optional<std::string> token;
    std::optional<std::string> notice;
};
SavedSession read_saved_session(const std::filesystem::path& data_dir);
//! The trimmed saved session token, or none.
std::optional<std::string> load_session_file(const std::filesystem::path& data_dir);
std::expected<void, std::string> save_session_file(const std::filesystem::path& data_dir, std::string_view token);
void delete_session_file(const std::filesystem::path& data_dir);

//! The stored widths, held within the drag limits.
PanelWidths load_panel_prefs(const std::filesystem::path& data_dir);
std::expected<void, std::string> save_panel_prefs(const std::filesystem::path& data_dir, float sidebar_width,
                                                  float members_width);

//! "{},{}" of the two widths, shortest digits that read back as the same float, no exponent.
std::string render_panel_prefs(float sidebar_width, float members_width);
PanelWidths parse_panel_prefs(std::string_view text);

}  // namespace quorvane::crypto
