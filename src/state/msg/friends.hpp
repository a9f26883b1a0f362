#pragma once
// Friends and people: the user's actions on the friends panel.
#include <string>
#include <variant>

namespace quorvane {

namespace msg {
//! The friends panel's filter text, as typed.
struct MainViewInput5Changed { std::string text; };
}  // namespace msg

using FriendsMsg = std::variant<msg::MainViewInput5Changed>;

}  // namespace quorvane
