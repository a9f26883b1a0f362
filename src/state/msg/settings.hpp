#pragma once
// Settings and privacy: the user settings window's password section.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

namespace quorvane {

namespace msg {
struct AccountInput1Changed { std::string text; };  // current password
struct AccountInput2Changed { std::string text; };  // new password
struct AccountInput3Changed { std::string text; };  // new password repeated
struct ChangePassword {};
//! None on success, else the error text.
struct PasswordChanged { std::optional<std::string> error; };
//! A privacy switch or the presence status was stored: none, or the error text.
struct PrivacyFlagsSet { std::optional<std::string> error; };
// The privacy page: four switches, the account's history storage and its other sessions.
struct SetPrivacyFlag1 {};  // hideOnlineStatus
struct SetPrivacyFlag2 {};  // friendsOnlyDms
struct SetPrivacyFlag3 {};  // discoverable
struct SetPrivacyFlag4 {};  // friendRequestPrivacy, stepped
struct ToggleStoreChatHistory {};
//! The flag that was stored, or the error text.
struct StoreChatHistorySet { std::expected<bool, std::string> result; };
struct SignOutOtherSessions {};
//! How many other sessions were ended, or the error text.
struct OtherSessionsSignedOut { std::expected<std::uint32_t, std::string> result; };
}  // namespace msg

using SettingsMsg = std::variant<msg::AccountInput1Changed, msg::AccountInput2Changed, msg::AccountInput3Changed,
                                 msg::ChangePassword, msg::PasswordChanged, msg::PrivacyFlagsSet, msg::SetPrivacyFlag1,
                                 msg::SetPrivacyFlag2, msg::SetPrivacyFlag3, msg::SetPrivacyFlag4,
                                 msg::ToggleStoreChatHistory, msg::StoreChatHistorySet, msg::SignOutOtherSessions,
                                 msg::OtherSessionsSignedOut>;

}  // namespace quorvane
