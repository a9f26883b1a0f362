#pragma once
// The user settings window: its profile editor, devices, password section and bots page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_input.hpp"
#include "records/report_bot_records.hpp"
#include "state/areas/settings_failure.hpp"

namespace quorvane {

//! A notice line of the settings windows: its text, and whether it reports an error; a failed
//! call has no text but its failure, whose words the lines make (status::notice_text).
struct Notice {
    std::string text;
    bool error = false;
    std::optional<SettingsFailure> failed{};
    bool operator==(const Notice&) const = default;
};

//! The bots page. Sign-out empties it.
struct BotsState {
    std::vector<api::Bot> my_bots;
    std::string bot_name_input;
    std::string bot_invite_username;
    std::optional<Notice> bots_notice;
    //! The token of the bot just created or renewed, shown once; gone when dismissed, when the
    //! settings window closes and at sign-out.
    std::optional<std::string> new_bot_token;
    //! The number of the last list fetch asked for. Fetches can answer out of order (opening the
    //! window and creating a bot each ask); only the last one's answer is shown.
    std::uint32_t list_asked = 0;
};

//! The user settings window, its profile editor and avatar, and the account-wide notice line.
//! Sign-out closes the window and clears the notice; the editor texts and devices stay.
struct SettingsWindowState {
    bool user_settings_open = false;
    std::uint8_t user_settings_tab = 0;  // 3 is the bots page
    std::string profile_display_name_input;
    std::string profile_status_input;
    std::string profile_bio_input;
    std::string profile_color_input = "#3FB36B";
    std::optional<Notice> settings_notice;
    std::vector<platform::AudioDeviceInfo> input_devices;  // listed while the window is open
    std::vector<platform::AudioDeviceInfo> output_devices;
    bool avatar_busy = false;  // an avatar is being picked or uploaded
    bool profile_saving = false;  // a profile save waits for its answer
    std::optional<Notice> privacy_notice;  // the privacy page's last failed request
};

//! The user settings window's password section.
struct UserSettingsState {
    std::string current_password_input;
    std::string new_password_input;
    std::string confirm_password_input;
    std::optional<Notice> password_notice;
};

}  // namespace quorvane
