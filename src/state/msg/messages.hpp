#pragma once
// Message and composer messages: the results of the composer's own calls.
#include <variant>

namespace quorvane {

namespace msg {
//! The user's typing signal went out; a failure is not shown either.
struct TypingSent {};
}  // namespace msg

using MessagesMsg = std::variant<msg::TypingSent>;

}  // namespace quorvane
