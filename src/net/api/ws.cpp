#include "net/api/ws.hpp"

#include "net/api/client.hpp"

namespace quorvane::ws {

// The socket itself comes later; until then the task only follows the token, so that its
// start-once contract holds and can be watched.
runtime::Task<void> run_socket(std::shared_ptr<client::ApiClient> client,
                               runtime::WatchReceiver<std::optional<std::string>> token) {
    while (co_await token.changed()) {
    }
    (void)client;
}

}  // namespace quorvane::ws
