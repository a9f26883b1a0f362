#pragma once
// The one JSON reader of text from outside (REST bodies, realtime frames): it never throws.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

//! The whole text as one JSON document, or "bad json: " and what is wrong with it.
std::expected<RestValue, std::string> parse_rest_json(std::string_view text);

}  // namespace quorvane::api
