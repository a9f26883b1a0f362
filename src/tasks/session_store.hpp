#pragma once
// The connection task: the shared backend client for the base URL.
#include <string>

#include "net/client/api_handle.hpp"
#include "runtime/asio.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::session_store {

//! Makes the backend client on the runtime the task runs on; ends with `ServerConnected`.
runtime::Task<StateMsg> connect(std::string api_url);

//! One anonymous request to the backend's base address: any reply, whatever its status, is an
//! answer. Ends with `ServerAnswered`; a failure's detail goes to the log.
runtime::Task<StateMsg> ask_server(client::ApiHandle client);

}  // namespace quorvane::session_store
