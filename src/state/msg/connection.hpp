#pragma once
// Connection messages: the backend client coming up and the fire-and-forget results of the
// connection's own calls.
#include <variant>

#include "net/client/client.hpp"

namespace quorvane {

namespace msg {
//! The connect task made the shared backend client.
struct ServerConnected { client::ApiHandle client; };
//! The own public key was published; the outcome is not shown.
struct PublicKeyPublished {};
}  // namespace msg

using ConnectionMsg = std::variant<msg::ServerConnected, msg::PublicKeyPublished>;

}  // namespace quorvane
