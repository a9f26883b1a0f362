#pragma once
// How callers turn a backend reply into words: the failure text of an error reply, or the single
// text a function answers.
#include <expected>
#include <optional>
#include <string>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

//! None for a Value; the message of an ErrorMessage; the debug form of an ErrorData's value.
std::optional<std::string> api_error_text(const BackendReply& reply);

//! The text of a Value holding a String; "Unexpected server response" for any other Value;
//! the failure text of an error reply.
std::expected<std::string, std::string> api_reply_text(BackendReply reply);

}  // namespace quorvane::api
