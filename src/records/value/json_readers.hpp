#pragma once
// REST-side readers shared by the dispatchers and the reshapers. They read snake_case replies of
// any shape and never fail: where several keys are given they are tried in order and the first
// that qualifies wins, else the reader's default comes back.
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

//! Keys tried in order.
using Keys = std::initializer_list<std::string_view>;

//! Turns a stored-file reference into a file URL on the backend (the client's file URL rule).
//! Reshapers take it instead of the whole client.

//! The member under `key` (looked up whole, dots included); nothing when absent or `value` is no object.
const RestValue* rest_member(const RestValue& value, std::string_view key);
//! Follows a dotted path ("user.id") through nested objects; nothing when a step finds nothing.
const RestValue* rest_path(const RestValue& value, std::string_view path);

//! The String under `key`, else the empty text.
std::string value_get_string(const RestValue& obj, std::string_view key);
//! The first key holding a String wins, even an empty one.
std::string json_first_string(const RestValue& obj, Keys keys);
//! The first key holding a non-empty String wins.
std::string json_first_str(const RestValue& obj, Keys keys);
//! The first key holding a Bool wins, else `fallback`.
bool json_first_bool(const RestValue& obj, Keys keys, bool fallback);
//! The first key holding a number, or a String that parses completely as a float; else 0.
double json_first_number(const RestValue& obj, Keys keys);
//! The first key holding a number (texts are not parsed); else 0.
double json_first_number_strict(const RestValue& obj, Keys keys);
//! As json_first_number; a value strictly between 1e9 and 1e11 is seconds and becomes milliseconds.
double json_first_unix_time_ms(const RestValue& obj, Keys keys);
//! As json_first_number; a value strictly between 0 and 1e11 is seconds and becomes milliseconds.
double json_first_time_ms(const RestValue& obj, Keys keys);

//! The first path leading to a String (empty included) or a number (its JSON text); else empty.
std::string json_path_text(const RestValue& value, Keys paths);
//! The first path leading to a number or a String that parses as a float; else 0.
double json_path_number(const RestValue& value, Keys paths);
//! The first path leading to a Bool or a number decides: a Bool its value; an integer within the
//! signed 64-bit range true when not 0; a float or a larger integer false. Else false.
bool json_path_bool(const RestValue& value, Keys paths);

//! The items of `value` when it is an array, else of the first key holding an array; else none.
std::span<const RestValue> json_first_array(const RestValue& value, Keys keys);
std::vector<RestValue> json_first_array_clone(const RestValue& value, Keys keys);
//! The items under `key` when it holds an array, else of `value` itself when it is one; else none.
std::span<const RestValue> json_array_at(const RestValue& value, std::string_view key);
//! The reply itself when it is an array, else the first of "sessions", "items", "data" holding one.
std::span<const RestValue> rest_list_items(const RestValue& reply);
//! The Bool "favorite" of the entry's "meta" object (of the entry itself without one); else false.
bool json_favorite_flag(const RestValue& entry);

//! A record's creation time in milliseconds: its first positive time field (seconds scaled), else
//! the time digits of a ULID id; 0 when neither gives one.
double json_timestamp_ms(const RestValue& entry);

//! The first URL key's non-empty text unchanged, else the file URL of the first storage key's
//! non-empty text, else empty. Keys are paths.
std::string rest_file_url(std::string_view base_url, const RestValue& entry, Keys url_keys, Keys storage_keys);

//! The error text of a refused reply body: its JSON "error" String, else the body trimmed, else
//! "request failed".
std::string reply_error_text(std::string_view body);

//! The MIME type of an image file by its extension; "application/octet-stream" for anything else.
std::string_view image_mime_for_name(std::string_view name);

//! One group-key package of the signed-in user.
struct GroupKeyPackage {
    std::string sealed_key;
    std::int64_t epoch = 0;
    std::string eph_public_key;
    bool operator==(const GroupKeyPackage&) const = default;
};

//! The usable package with the highest epoch (the earlier one on a tie), or none.
std::optional<GroupKeyPackage> newest_key_package(const RestValue& reply);

}  // namespace quorvane::api
