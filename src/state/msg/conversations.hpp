#pragma once
// Conversation messages: the results of the calls made for the open conversation.
#include <variant>

namespace quorvane {

namespace msg {
//! The open conversation was marked read; the outcome is not shown.
struct MarkReadDone {};
}  // namespace msg

using ConversationsMsg = std::variant<msg::MarkReadDone>;

}  // namespace quorvane
