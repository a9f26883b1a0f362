#pragma once
// A scanner of JSON text that builds nothing: it finds where a value ends and walks an object's
// members and an array's items as views of the text. It accepts only what the JSON reader
// (rest_json.hpp) accepts, so a text it passes reads the same either way; a text it refuses, or
// doubts, is left to the reader, which says what is wrong with it. Reading a reply of megabytes
// so costs a pass over its bytes instead of a value for every one of them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "records/value/json_bytes.hpp"
#include "records/value/rest_json.hpp"

namespace quorvane::api {

//! The first offset from `at` that is no JSON white space (space, tab, line feed, return).
inline std::size_t json_space_end(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    return at;
}

//! The offset after the JSON string whose opening quote is at `at`; nothing when it is not a
//! valid one (unescaped control characters, bad escapes, lone surrogates, ill-formed UTF-8).
std::optional<std::size_t> json_string_end(std::string_view text, std::size_t at);

//! The offset after the JSON value that starts at `at`, which `depth` arrays and objects hold;
//! nothing when the text there is no valid value, nests deeper than max_json_depth counting
//! those around it, or holds a number so large that the reader might find it out of range.
std::optional<std::size_t> json_value_end(std::string_view text, std::size_t at, std::size_t depth);

//! Checks the object whose "{" is at `at`, which `depth` arrays and objects hold, as
//! json_value_end does, and calls `each(key, value)` for its members in the same pass: the
//! key's text decoded (valid until the next call) and the value's JSON text. The offset after
//! the object, or 0 when it is no valid object (`each` may then have seen some of its members).
template <class Each>
std::size_t for_each_checked_json_member(std::string_view text, std::size_t at, std::size_t depth, Each&& each);

// What follows reads text the scanner has passed: on any other text it stays within the text
// and gives some answer, not a meaningful one.

//! The offset after the valid JSON value that starts at `at`.
std::size_t json_valid_value_end(std::string_view text, std::size_t at);

//! The text of the valid JSON string `quoted` (its quotes included), escapes and surrogate
//! pairs decoded as the reader decodes them.
std::string json_string_text(std::string_view quoted);
//! As json_string_text, without a copy when the string holds no escape: a view of `quoted`,
//! else of `scratch`, which then holds the decoded text.
std::string_view json_string_view(std::string_view quoted, std::string& scratch);

//! Calls `each(key, value)` for every member of the valid JSON object `object`, in order: the
//! key's text decoded (valid until the next call) and the value's JSON text.
template <class Each>
void for_each_json_member(std::string_view object, Each&& each) {
    std::string scratch;
    std::size_t at = json_space_end(object, 1);
    while (at < object.size() && object[at] == '"') {
        // Most keys hold no escape: they are their own text.
        std::size_t key_end = json_bytes::find_quote_or_backslash(object, at + 1);
        std::string_view key = object.substr(at + 1, key_end - at - 1);
        if (key_end < object.size() && object[key_end] == '\\') {
            key_end = json_valid_value_end(object, at) - 1;
            key = json_string_view(object.substr(at, key_end + 1 - at), scratch);
        }
        const std::size_t value_at = json_space_end(object, json_space_end(object, key_end + 1) + 1);
        if (value_at >= object.size()) return;
        const std::size_t value_end = json_valid_value_end(object, value_at);
        each(key, object.substr(value_at, value_end - value_at));
        at = json_space_end(object, value_end);
        if (at >= object.size() || object[at] != ',') return;
        at = json_space_end(object, at + 1);
    }
}

template <class Each>
std::size_t for_each_checked_json_member(std::string_view text, std::size_t at, std::size_t depth, Each&& each) {
    if (at >= text.size() || text[at] != '{' || depth >= max_json_depth) return 0;
    std::string scratch;
    std::size_t p = json_space_end(text, at + 1);
    if (p < text.size() && text[p] == '}') return p + 1;
    for (;;) {
        const std::size_t key_end = json_string_end(text, p).value_or(0);
        if (key_end == 0) return 0;
        std::string_view key = text.substr(p + 1, key_end - p - 2);
        if (json_bytes::find_quote_or_backslash(key, 0) != key.size())
            key = json_string_view(text.substr(p, key_end - p), scratch);
        p = json_space_end(text, key_end);
        if (p >= text.size() || text[p] != ':') return 0;
        const std::size_t value_at = json_space_end(text, p + 1);
        // Strings, most values of a reply's entries, are checked without the general step.
        const std::size_t value_end = value_at < text.size() && text[value_at] == '"'
                                          ? json_string_end(text, value_at).value_or(0)
                                          : json_value_end(text, value_at, depth + 1).value_or(0);
        if (value_end == 0) return 0;
        each(key, text.substr(value_at, value_end - value_at));
        p = json_space_end(text, value_end);
        if (p >= text.size()) return 0;
        if (text[p] == '}') return p + 1;
        if (text[p] != ',') return 0;
        p = json_space_end(text, p + 1);
    }
}

//! Calls `each(item)` with the text of every item of the valid JSON array `array`, in order.
template <class Each>
void for_each_json_item(std::string_view array, Each&& each) {
    std::size_t at = json_space_end(array, 1);
    while (at < array.size() && array[at] != ']') {
        const std::size_t end = json_valid_value_end(array, at);
        each(array.substr(at, end - at));
        at = json_space_end(array, end);
        if (at >= array.size() || array[at] != ',') return;
        at = json_space_end(array, at + 1);
    }
}

}  // namespace quorvane::api
