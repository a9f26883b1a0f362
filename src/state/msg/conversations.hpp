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
}  // namespace msg

using ConversationsMsg = std::variant<msg::MarkReadDone, msg::DirectConversationEnsured>;

}  // namespace quorvane
