#pragma once
// JSON reading for the local stores and the message payload: one document with nothing but
// whitespace after it, valid UTF-8, and no member name given twice in one object (a repeated
// member makes the whole document unusable rather than silently keeping one of the values).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorvane::crypto {

using Json = nlohmann::json;

std::optional<Json> parse_strict_json(std::string_view text);

//! A member that is a string; nothing when missing or of another type.
const std::string* json_string(const Json& object, std::string_view key);
//! A member that is a whole number in [min, max] (a number written with a fraction is refused).
std::optional<std::int64_t> json_integer(const Json& object, std::string_view key, std::int64_t min,
                                         std::int64_t max);

//! One JSON string literal: quote, backslash and control characters escaped, UTF-8 kept.
std::string json_quote(std::string_view text);

}  // namespace quorvane::crypto
