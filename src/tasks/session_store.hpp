#pragma once
// The connection task: the shared backend client for the base URL.
#include <string>

#include "runtime/asio.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::session_store {

//! Makes the backend client on the runtime the task runs on; ends with `ServerConnected`.
runtime::Task<StateMsg> connect(std::string api_url);

}  // namespace quorvane::session_store
