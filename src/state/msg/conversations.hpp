#pragma once
// Conversation messages: the results of the calls made for the open conversation.
#include <expected>
#include <string>
#include <variant>

namespace quorvane {

namespace msg {
//! The open conversation was marked read; the outcome is not shown.
struct MarkReadDone {};
//! The background opening of an online friend's direct conversation: the friend, and the
//! conversation id or the error text. The conversation itself arrives with the list.
struct DirectConversationEnsured {
    std::string friend_user_id;
    std::expected<std::string, std::string> result;
};
//! Whether the open conversation's history is stored: the account's choice and the conversation's.
struct ConversationStoreLoaded {
    bool store = true;
    bool conversation_allows_storage = true;
};
}  // namespace msg

using ConversationsMsg =
    std::variant<msg::MarkReadDone, msg::DirectConversationEnsured, msg::ConversationStoreLoaded>;

}  // namespace quorvane
