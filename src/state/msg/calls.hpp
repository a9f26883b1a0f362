#pragma once
// Calls and voice.
#include <optional>
#include <string>
#include <variant>

namespace quorvane {

namespace msg {
//! A call request ended (and the device announcement after a sign-in): none, or the error text.
struct CallRequestDone { std::optional<std::string> error; };
}  // namespace msg

using CallsMsg = std::variant<msg::CallRequestDone>;

}  // namespace quorvane
