#pragma once
// Inside the conversation dispatcher: its argument readers and its functions, which the function
// table in dispatch_conv.cpp lists.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/dispatch/dispatch_call.hpp"
#include "net/dispatch/dispatch_frame.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::dispatch_conv {

// The ways this dispatcher reads its arguments. Numbers here are JSON numbers only: a number
// given as a text reads as not given.

//! A String member; the empty text for a missing key or another kind.
inline std::string text_arg(const api::BackendObject& args, std::string_view key) {
    return api::json_get_str(args, key).value_or(std::string{});
}
//! A String member (also when empty); none for a missing key or another kind.
inline std::optional<std::string> optional_text_arg(const api::BackendObject& args, std::string_view key) {
    return api::json_get_str(args, key);
}
//! A Boolean member that is true; a missing key or another kind reads false.
inline bool flag_arg(const api::BackendObject& args, std::string_view key) {
    return api::value_flag_strict(args, key, false);
}
//! An Int64 (converted) or a Float64 member; none for anything else, numeric texts included.
inline std::optional<double> number_arg(const api::BackendObject& args, std::string_view key) {
    const auto* v = api::value_field(args, key);
    if (!v) return std::nullopt;
    if (const auto* i = v->as_int64()) return static_cast<double>(*i);
    if (const auto* f = v->as_float64()) return *f;
    return std::nullopt;
}
//! The String items of an Array member, in order; empty for a missing key or another kind.
inline std::vector<std::string> text_list_arg(const api::BackendObject& args, std::string_view key) {
    return api::value_text_list(args, key);
}

using Call = client::FunctionCall;
using Fn = runtime::Task<client::Outcome>(const Call&);

// messages
Fn list_messages, send_message, edit_message, remove_message, purge_message, search_messages, list_pinned,
    pin_message, unpin_message, toggle_reaction, clear_conversation, list_edit_history,
    generate_attachment_upload_url;

// conversations
Fn list_my_conversations, get_or_create_direct, create_group, open_support_dm, mark_read, read_states;

//! A text of more than 80 characters cut to its first 80 followed by "...".
std::string truncate_snippet(std::string_view text);

}  // namespace quorvane::dispatch_conv
