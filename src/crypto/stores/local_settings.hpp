#pragma once
// The three small files that carry the user's choices and sign-in across restarts:
// "settings.json" (plain, replaced atomically), "session.txt" (protected) and
// "panel_prefs.txt" (plain). A file that cannot be read gives the defaults; a settings file that
// cannot be read is kept aside first, and a failed write is returned for the user to hear of.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvane::crypto {

struct PersistedSettings {
    std::optional<std::string> input_device;
    std::optional<std::string> output_device;
    std::optional<float> noise_gate;
    std::optional<float> ui_scale;
    std::unordered_map<std::string, float> voice_gains;
    std::optional<bool> share_activity;
    std::optional<bool> e2ee_pad_messages;
    std::unordered_map<std::string, std::int64_t> chat_ttl_seconds;
    bool operator==(const PersistedSettings&) const = default;
};

//! The stored record; the default record when "settings.json" is missing. A file that is no
//! JSON object is kept aside (the line for the user goes to `notices`) and gives the defaults.
PersistedSettings load_settings(std::vector<std::string>* notices = nullptr);
std::expected<void, std::string> save_settings(const PersistedSettings& settings);

//! The two pure halves of the settings file, for the store and its tests. A value of the wrong
//! type drops that entry alone (a map's item alone); none when the text is no JSON object.
std::optional<PersistedSettings> parse_settings(std::string_view text);
std::string render_settings(const PersistedSettings& settings);

//! The trimmed saved session token, or none.
std::optional<std::string> load_session_file();
std::expected<void, std::string> save_session_file(std::string_view token);
void delete_session_file();

struct PanelWidths {
    float sidebar = 260.0f;
    float members = 220.0f;
    bool operator==(const PanelWidths&) const = default;
};
//! The widths a side panel keeps, dragged or read: outside them a panel hides the window's parts.
inline constexpr float sidebar_min_width = 180.0f, sidebar_max_width = 420.0f;
inline constexpr float members_min_width = 180.0f, members_max_width = 360.0f;

//! The stored widths, held within the drag limits.
PanelWidths load_panel_prefs();
std::expected<void, std::string> save_panel_prefs(float sidebar_width, float members_width);

//! "{},{}" of the two widths, shortest digits that read back as the same float, no exponent.
std::string render_panel_prefs(float sidebar_width, float members_width);
PanelWidths parse_panel_prefs(std::string_view text);

}  // namespace quorvane::crypto
