#pragma once
// Conversations of the sidebar (direct, group and support), the id of a created conversation and
// the member list argument of a new group.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

struct Conversation {
    std::string conversation_id;
    std::string kind;  // "direct" for a one-to-one conversation
    std::string title;
    bool is_support = false;
    std::optional<std::string> peer_user_id;  // present when the key holds a String, even an empty one
    std::string server_id{};                  // a channel's server, when the backend names it
    std::int64_t last_message_at = 0;
    bool unread = false;
    std::uint32_t mention_count = 0;
    bool operator==(const Conversation&) const = default;
};

//! Titles that mark the support conversation, compared without regard to ASCII case.
bool is_support_title(std::string_view title);

Conversation decode_conversation(const BackendObject& obj);

//! The id of the conversation a creation or opening reply names, as a String value; the error
//! "Unexpected server response" when it names none.
std::expected<BackendValue, std::string> rest_conversation_id(const RestValue& reply);

//! The selected ids in the set's (ascending) order, one String each.
template <class OrderedIds>
BackendValue group_member_array(const OrderedIds& ids) {
    BackendArray out;
    for (const auto& id : ids) out.emplace_back(std::string(id));
    return out;
}

}  // namespace quorvane::api
