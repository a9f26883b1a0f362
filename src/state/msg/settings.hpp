#pragma once
// Settings and privacy: the user settings window (profile editor, avatar, password, voice and
// appearance), the account's privacy switches, history storage and the other sessions.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/audio_input.hpp"
#include "state/area_variant.hpp"
#include "state/areas/settings_failure.hpp"
#include "state/msg/picked_image.hpp"

namespace quorvane {

//! The profile texts as one save sent them: trimmed, the colour as typed.
struct ProfileTexts {
    std::string display_name;
    std::string status_message;
    std::string bio;
    std::string avatar_color;
    bool operator==(const ProfileTexts&) const = default;
};

//! A new avatar: where it can be fetched, and the picture itself so it shows without a download.
struct AvatarImage {
    std::string url;
    std::vector<std::uint8_t> bytes;
};

namespace msg {
// The password section.
struct AccountInput1Changed { std::string text; };  // current password
struct AccountInput2Changed { std::string text; };  // new password
struct AccountInput3Changed { std::string text; };  // new password repeated
struct ChangePassword {};
//! None on success, else why not.
struct PasswordChanged { std::optional<client::Failure> error; };

// The window, its pages and the profile editor.
struct OpenUserSettings {};
struct CloseUserSettings {};  // close the window
struct SetUserSettingsTab { std::uint8_t tab = 0; };
struct ProfileInput1Changed { std::string text; };  // display name
struct ProfileInput2Changed { std::string text; };  // status message
struct ProfileInput3Changed { std::string text; };  // bio
struct ProfileInput4Changed { std::string text; };  // avatar colour
struct SaveProfile {};
//! The texts that were sent, and none on success or why not.
struct ProfileSaved { std::optional<client::Failure> error; ProfileTexts sent; };

// The avatar.
struct PickAvatarImage {};
struct AvatarImagePicked { PickedImage image; };
struct AvatarImageSet { std::expected<AvatarImage, AvatarFailure> result; };
struct RemoveAvatarImage {};
struct AvatarImageRemoved { std::optional<client::Failure> error; };

// Voice and appearance: local settings, saved at once.
struct VoiceSettingInput1Changed { std::string device; };  // input device; "" the system default
struct VoiceSettingInput2Changed { std::string device; };  // output device
//! The device lists read again while the settings are open: a device came or went.
struct AudioDevicesListed {
    std::vector<platform::AudioDeviceInfo> inputs;
    std::vector<platform::AudioDeviceInfo> outputs;
};
struct SetNoiseGate { float value = 0; };
struct SetUiScale { float value = 1; };

// Privacy and sessions.
struct ToggleHideOnlineStatus {};  // hide online status
struct ToggleFriendsOnlyDms {};  // direct messages from friends only
struct ToggleDiscoverable {};  // discoverable
struct StepFriendRequestPrivacy {};  // who may send friend requests: the next of the cycle
//! A privacy switch change: which switch (1 to 4, as `SetPrivacyFlagN`), the value sent and
//! the value it replaced; a switch is a flag, the friend-request setting a text.
struct PrivacyChange {
    std::uint8_t flag = 0;
    bool sent = false;
    bool previous = false;
    std::string sent_text;
    std::string previous_text;
};
//! None on success, else why not; the change made in advance, when there was one (the
//! presence status shares this result and makes none).
struct PrivacyFlagsSet { std::optional<client::Failure> error; std::optional<PrivacyChange> change; };
struct ToggleStoreChatHistory {};
//! The value that was sent, or why not.
struct StoreChatHistorySet { std::expected<bool, client::Failure> result; };
struct ToggleActivitySharing {};  // app activity sharing
struct ToggleE2eePadding {};  // padding of encrypted messages
struct SignOutOtherSessions {};
//! How many sessions were ended, or why not.
struct OtherSessionsSignedOut { std::expected<std::uint32_t, client::Failure> result; };

// The home view's section and the create-channel form's type switch.
struct SetSidebarSection { std::uint8_t section = 0; };
struct SetChannelType { std::uint8_t type = 0; };  // 0 text, 1 voice
struct ToggleChannelType {};
// The open conversation's history storage.
struct ToggleConversationStore {};
//! The value that was sent, or why not.
struct ConversationStoreSet { std::expected<bool, client::Failure> result; };
}  // namespace msg

using SettingsMsgVariant = std::variant<
           msg::AccountInput1Changed, msg::AccountInput2Changed, msg::AccountInput3Changed, msg::ChangePassword,
           msg::PasswordChanged, msg::OpenUserSettings, msg::CloseUserSettings, msg::SetUserSettingsTab,
           msg::ProfileInput1Changed, msg::ProfileInput2Changed, msg::ProfileInput3Changed, msg::ProfileInput4Changed,
           msg::SaveProfile, msg::ProfileSaved, msg::PickAvatarImage, msg::AvatarImagePicked, msg::AvatarImageSet,
           msg::RemoveAvatarImage, msg::AvatarImageRemoved, msg::VoiceSettingInput1Changed, msg::VoiceSettingInput2Changed,
           msg::AudioDevicesListed, msg::SetNoiseGate, msg::SetUiScale, msg::ToggleHideOnlineStatus, msg::ToggleFriendsOnlyDms, msg::ToggleDiscoverable,
           msg::StepFriendRequestPrivacy, msg::PrivacyFlagsSet, msg::ToggleStoreChatHistory, msg::StoreChatHistorySet,
           msg::ToggleActivitySharing, msg::ToggleE2eePadding, msg::SignOutOtherSessions, msg::OtherSessionsSignedOut,
           msg::SetSidebarSection, msg::SetChannelType, msg::ToggleChannelType, msg::ToggleConversationStore,
           msg::ConversationStoreSet>;
using SettingsMsg = AreaVariant<SettingsMsgVariant>;

}  // namespace quorvane
