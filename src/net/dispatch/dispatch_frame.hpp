#pragma once
// The dispatch frame: what every dispatcher receives and answers, and the basic argument reader.
#include <optional>
#include <string>
#include <string_view>

#include "net/client/client.hpp"

namespace quorvane::client {

// A dispatcher (client::Dispatcher) receives the call's client, the two halves of its name and
// its arguments (moved in), and answers an Outcome.

//! The outcome for a function its module's dispatcher does not serve: "unmapped path module:function".
Outcome unknown_function(std::string_view module, std::string_view function);

}  // namespace quorvane::client

namespace quorvane::api {

//! The argument under `key` when it is a String (also when empty); none otherwise.
std::optional<std::string> json_get_str(const BackendObject& args, std::string_view key);

}  // namespace quorvane::api
