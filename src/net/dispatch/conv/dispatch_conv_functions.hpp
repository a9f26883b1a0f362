#pragma once
// Inside the conversation dispatcher: its functions, which the function table in
// dispatch_conv.cpp lists.
#include <string>
#include <string_view>

#include "net/dispatch/frame.hpp"

namespace quorvane::dispatch_conv {

using Fn = runtime::Task<client::Outcome>(dispatch::Call&);

// messages
Fn list_messages, send_message, edit_message, remove_message, purge_message, search_messages, list_pinned,
    pin_message, unpin_message, toggle_reaction, clear_conversation, list_edit_history,
    generate_attachment_upload_url;

// conversations
Fn list_my_conversations, get_or_create_direct, create_group, open_support_dm, mark_read, get_conversation, read_states;

//! A text of more than 80 characters cut to its first 80 followed by "...".
std::string truncate_snippet(std::string_view text);

}  // namespace quorvane::dispatch_conv
