#pragma once
// The realtime WebSocket of the backend client: the events it publishes and its task.
#include <memory>
#include <optional>
#include <string>

#include "net/api/backend_value.hpp"
#include "runtime/asio.hpp"
#include "runtime/watch.hpp"

namespace quorvane::client {
struct ApiClient;
}

namespace quorvane::ws {

//! One realtime event.
struct RealtimeFrame {
    std::string type;
    std::string channel;
    api::RestValue payload;
};

//! The client's socket task; it follows the session token through `token`. Started only by
//! client::start_connection_once.
runtime::Task<void> run_socket(std::shared_ptr<client::ApiClient> client,
                               runtime::WatchReceiver<std::optional<std::string>> token);

}  // namespace quorvane::ws
