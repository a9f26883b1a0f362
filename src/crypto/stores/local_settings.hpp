#pragma once
// The three small files that carry the user's choices and sign-in across restarts:
// "settings.json" (plain, replaced atomically), "session.txt" (protected) and
// "panel_prefs.txt" (plain). Nothing here reports an error: a file that cannot be read gives
// the defaults, and a failed write is dropped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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

//! The default record when "settings.json" is missing or anything in it is unusable.
PersistedSettings load_settings();
void save_settings(const PersistedSettings& settings);

//! The two pure halves of the settings file, for the store and its tests.
std::optional<PersistedSettings> parse_settings(std::string_view text);
std::string render_settings(const PersistedSettings& settings);

//! The trimmed saved session token, or none.
std::optional<std::string> load_session_file();
void save_session_file(std::string_view token);
void delete_session_file();

struct PanelWidths {
    float sidebar = 260.0f;
    float members = 220.0f;
    bool operator==(const PanelWidths&) const = default;
};
PanelWidths load_panel_prefs();
void save_panel_prefs(float sidebar_width, float members_width);

//! "{},{}" of the two widths, shortest digits that read back as the same float, no exponent.
std::string render_panel_prefs(float sidebar_width, float members_width);
PanelWidths parse_panel_prefs(std::string_view text);

}  // namespace quorvane::crypto
