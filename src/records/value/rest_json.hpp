#pragma once
// The one JSON reader of text from outside (REST bodies, realtime frames): it never throws, and
// it refuses documents nested deeper than any reply needs, since copying a nested value recurses
// once per level and a deep enough one would overflow the stack of whoever copies it.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

//! Arrays and objects nest at most this deep; the outermost one is level 1.
inline constexpr std::size_t max_json_depth = 128;

//! The whole text as one JSON document, or "bad json: " and what is wrong with it.
std::expected<RestValue, std::string> parse_rest_json(std::string_view text);

}  // namespace quorvane::api
