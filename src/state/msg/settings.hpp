#pragma once
// Settings and privacy: the user settings window's password section.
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
}  // namespace msg

using SettingsMsg = std::variant<msg::AccountInput1Changed, msg::AccountInput2Changed, msg::AccountInput3Changed,
                                 msg::ChangePassword, msg::PasswordChanged>;

}  // namespace quorvane
