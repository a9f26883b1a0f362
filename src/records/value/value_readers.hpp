#pragma once
// App-side readers: how every record decoder reads one field of a camelCase object. None of
// them fails; a missing key or a value of another kind gives the field's default.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

// --- Number conversions. A bare cast of an out-of-range double is undefined behaviour in C++,
// so every double that becomes an integer goes through one of these.

//! Truncates toward zero, saturating at the signed 64-bit limits; NaN gives 0.
std::int64_t saturating_i64(double d);
//! Truncates toward zero, saturating at the signed 32-bit limits; NaN gives 0.
std::int32_t clamp_i32(double d);
//! Truncates toward zero into 0..4,294,967,295; NaN gives 0.
std::uint32_t clamp_u32(double d);
//! Truncates toward zero into 0..2^64-1; negative values and NaN give 0.
std::uint64_t saturating_u64(double d);
//! Rounds halves away from zero (2.5 gives 3, -2.5 gives -3).
double round_half_away(double d);
//! Parses the whole text as a decimal float: an optional sign, then "inf", "infinity" or "nan" in
//! any letter case, or digits with an optional fraction and exponent ("12.5", "-3", ".5", "5.",
//! "1e9", "+2"); no blanks. Beyond the range of a double gives infinity, beneath it zero.
std::optional<double> parse_float(std::string_view s);

// --- Field rules.

//! The value under `key`, or nothing.
const BackendValue* value_field(const BackendObject& obj, std::string_view key);

//! The text under `key` when it is a String; otherwise, and also when the text is empty, `fallback`.
std::string value_text(const BackendObject& obj, std::string_view key, std::string_view fallback = {});

//! The longest name (a person's, a server's, a channel's, a role's, a conversation's) or status
//! line, and the longest about text, in characters, that the client keeps of what the backend
//! sends: a backend refuses longer ones, and a longer one from elsewhere is cut, so that no
//! one's record can swell the client's lists and rows.
inline constexpr std::size_t name_limit = 256;
inline constexpr std::size_t about_limit = 4096;
//! value_text cut to its first `limit` characters.
std::string value_text_within(const BackendObject& obj, std::string_view key, std::size_t limit,
                              std::string_view fallback = {});
//! value_text_within for a name or status line, and for an about text.
inline std::string value_name(const BackendObject& obj, std::string_view key, std::string_view fallback = {}) {
    return value_text_within(obj, key, name_limit, fallback);
}
inline std::string value_about(const BackendObject& obj, std::string_view key) {
    return value_text_within(obj, key, about_limit);
}
//! Strict flag: a Boolean gives its value, anything else (or nothing) the default.
bool value_flag_strict(const BackendObject& obj, std::string_view key, bool fallback = false);
//! Lenient flag: a Boolean gives its value, a missing key the default, any other kind true.
bool value_flag_lenient(const BackendObject& obj, std::string_view key, bool fallback = false);
//! Signed 64-bit integer (times in milliseconds): Int64 as is, Float64 through saturating_i64, else 0.
std::int64_t value_i64(const BackendObject& obj, std::string_view key);
//! Unsigned 32-bit count: Int64 or Float64 clamped to 0..4,294,967,295 and truncated, else 0.
std::uint32_t value_count(const BackendObject& obj, std::string_view key);
//! The String items of an Array under `key`, in order; empty for anything else.
std::vector<std::string> value_text_list(const BackendObject& obj, std::string_view key);

//! The texts of the String items, in order; other items are skipped.
std::vector<std::string> value_string_items(const BackendArray& items);
//! Int64 converted, Float64, or a String that parses as a float; nothing otherwise.
std::optional<double> value_get_number(const BackendObject& obj, std::string_view key);

//! Keeps the Object items of the array in order and drops every other item.
std::vector<BackendObject> collect_object_items(BackendArray items);
//! The Object items of a Value holding an Array; an empty list for any other reply.
std::vector<BackendObject> value_array_items(BackendReply reply);

//! How a decoder reports an error reply.
enum class ErrorCleaning { Raw, Cleaned };

//! Opens a reply for a record decoder: the Object of a Value, or the error text of an error
//! reply (its message, or the debug form of its data; cleaned for display when asked), or
//! `not_object` for a Value of another kind.
std::expected<BackendObject, std::string> reply_object(BackendReply reply, ErrorCleaning cleaning,
                                                       std::string_view not_object = "Unexpected server response");

}  // namespace quorvane::api
