#include "net/api/ws.hpp"

#include "net/api/client.hpp"

namespace quorvane::ws {

// The socket itself comes later; until then the task only follows the token, so that its
// start-once contract holds and can be watched.
runtime::Task<void> run_socket(std::shared_ptr<client::ApiClient> client,
                               runtime::WatchReceiver<std::optional<std::string>> token) {
    (void)client;
    for (;;) {
        // Not `while (co_await ...)`: g++ 12 miscompiles a co_await in a loop condition.
        const bool changed = co_await token.changed();
        if (!changed) co_return;
    }
}

}  // namespace quorvane::ws
