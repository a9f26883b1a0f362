#include "net/client/shared_gets.hpp"

#include <exception>

#include "runtime/task.hpp"
#include "runtime/timer.hpp"
#include "runtime/watch.hpp"

namespace quorvane::client {

struct SharedGets::Pending {
    runtime::Watch<SharedReply> reply{nullptr};
};

namespace {

// Sends the request once the others had their time to join, on a task of its own: an asker that
// is aborted (its list closed) never leaves the others waiting.
runtime::Task<void> send_shared(ApiHandle client, std::string path, std::shared_ptr<SharedGets::Pending> pending) {
    SharedGets& gets = *client->shared_gets;
    SharedReply reply;
    try {
        co_await runtime::sleep_for(gets.gather);
        {
            std::lock_guard closed(gets.lock);
            if (const auto at = gets.gathering.find(path); at != gets.gathering.end() && at->second == pending)
                gets.gathering.erase(at);
        }
        auto sending = send_rest_text(client, Method::Get, path);
        reply = std::make_shared<const std::expected<std::string, RestFailure>>(co_await std::move(sending));
    } catch (const std::exception& e) {
        reply = std::make_shared<const std::expected<std::string, RestFailure>>(
            std::unexpected(RestFailure{0, std::string("request failed: ") + e.what(), {}, Failure::Kind::Network}));
    }
    pending->reply.set(std::move(reply));
}

}  // namespace

runtime::Task<SharedReply> shared_get_text(ApiHandle client, std::string path) {
    SharedGets& gets = *client->shared_gets;
    std::shared_ptr<SharedGets::Pending> pending;
    bool first = false;
    {
        std::lock_guard joined(gets.lock);
        auto& slot = gets.gathering[path];
        if (!slot) {
            slot = std::make_shared<SharedGets::Pending>();
            first = true;
        }
        pending = slot;
    }
    auto changes = pending->reply.subscribe();
    if (first) runtime::spawn(client->executor, send_shared(client, path, pending));
    for (;;) {
        if (SharedReply reply = pending->reply.get()) co_return reply;
        if (!co_await changes.changed()) {
            co_return std::make_shared<const std::expected<std::string, RestFailure>>(
                std::unexpected(RestFailure{0, "request failed: ended", {}, Failure::Kind::Network}));
        }
    }
}

}  // namespace quorvane::client
