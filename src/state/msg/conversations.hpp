#pragma once
// Conversation messages: the results of the calls made for the open conversation.
#include <variant>

namespace quorvane {

namespace msg {
//! The open conversation was marked read; the outcome is not shown.
struct MarkReadDone {};
//! Whether the open conversation's history is stored: the account's choice and the conversation's.
struct ConversationStoreLoaded {
    bool store = true;
    bool conversation_allows_storage = true;
};
}  // namespace msg

using ConversationsMsg = std::variant<msg::MarkReadDone, msg::ConversationStoreLoaded>;

}  // namespace quorvane
