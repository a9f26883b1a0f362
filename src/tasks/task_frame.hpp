#pragma once
// What every action task shares: its argument object, the three entry points to the backend,
// and the rules that turn a call's result into the text its result message carries.
#include <optional>
#include <string>
#include <string_view>

#include "net/dispatch/router.hpp"
#include "runtime/asio.hpp"

namespace quorvane::tasks {

//! The arguments of one backend function, kept in byte order of their keys; a key inserted
//! again replaces its value.
using Args = api::BackendObject;

//! The argument object of a task that acts for the signed-in user: "sessionToken" first.
Args session_args(std::string_view token);

//! `args` with `key` set to `value`, for building argument objects in one expression.
Args with(Args args, const char* key, api::BackendValue value);

//! Reads, changes and the account functions that do server-side work: the three behave the
//! same and hand the call to the backend router unchanged.
runtime::Task<client::Outcome> query(client::ApiHandle client, std::string name, Args args);
runtime::Task<client::Outcome> mutation(client::ApiHandle client, std::string name, Args args);
runtime::Task<client::Outcome> action(client::ApiHandle client, std::string name, Args args);

enum class Cleaning { AsIs, Cleaned };

//! The outcome read as bare success (none) or an error text: a failure text (cleaned when
//! asked, and never parser output or markup), an error message, or the debug text of error data.
std::optional<std::string> outcome_error(const client::Outcome& outcome, Cleaning cleaning);
//! The outcome read as a reply text: a String value, else "Unexpected server response" or
//! the error texts above.
std::expected<std::string, std::string> outcome_text(client::Outcome outcome, Cleaning cleaning);

}  // namespace quorvane::tasks
