#include "net/client/shared_gets.hpp"

#include <exception>
#include <vector>

#include "runtime/task.hpp"
#include "runtime/timer.hpp"
#include "runtime/watch.hpp"

namespace quorvane::client {

struct SharedGets::Pending {
    runtime::Watch<SharedReply> reply{nullptr};
    SharedGets::Changes sent_after{};  // what had happened when the request went out

    // The one read of the reply its readers share. `reading` is the first one asked for; an asker
    // of another reads alone.
    std::mutex lock;
    shared_reads::ErasedReading reading = nullptr;
    std::vector<std::string> wishes;  // complete once the request has gone out
    bool claimed = false;             // a reader is making it
    bool made = false;
    shared_reads::Erased read;        // null once made: the reading failed, each reads alone
    runtime::Watch<bool> read_made{false};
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
            pending->sent_after = changes_now(*client);
            gets.on_way.insert_or_assign(path, pending);
        }
        auto sending = send_rest_text(client, Method::Get, path);
        reply = std::make_shared<const SharedText>(co_await std::move(sending));
    } catch (const std::exception& e) {
        reply = std::make_shared<const SharedText>(
            std::unexpected(RestFailure{0, std::string("request failed: ") + e.what(), {}, Failure::Kind::Network,
                                     Failure::Cause::Unreached}));
    }
    {
        std::lock_guard answered(gets.lock);
        if (const auto at = gets.on_way.find(path); at != gets.on_way.end() && at->second == pending) gets.on_way.erase(at);
    }
    pending->reply.set(std::move(reply));
}

struct Joined {
    std::shared_ptr<SharedGets::Pending> pending;
    bool first = false;        // sends the request
    bool shares_read = false;  // takes the read the others of its reading make
};

// Joins the request of `path` still gathering, or the one on its way when nothing happened since
// it went out, or starts one. A reader's wish is noted while the request has not gone out, so the
// read that comes after the reply knows every one; one with a wish that joins later reads alone.
Joined join(SharedGets& gets, const std::string& path, shared_reads::ErasedReading reading,
            const std::optional<std::string>& wish, const SharedGets::Changes& now) {
    Joined out;
    std::lock_guard joined(gets.lock);
    if (!gets.gathering.contains(path)) {
        if (const auto sent = gets.on_way.find(path); sent != gets.on_way.end() && sent->second->sent_after == now) {
            out.pending = sent->second;
            if (reading != nullptr && !wish) {
                std::lock_guard noted(out.pending->lock);
                out.shares_read = out.pending->reading == reading;
            }
            return out;
        }
    }
    auto& slot = gets.gathering[path];
    if (!slot) {
        slot = std::make_shared<SharedGets::Pending>();
        out.first = true;
    }
    out.pending = slot;
    if (reading != nullptr) {
        std::lock_guard noted(slot->lock);
        if (slot->reading == nullptr) slot->reading = reading;
        out.shares_read = slot->reading == reading;
        if (out.shares_read && wish) slot->wishes.push_back(*wish);
    }
    return out;
}

runtime::Task<SharedReply> reply_of(ApiHandle client, std::string path, const Joined& joined) {
    auto changes = joined.pending->reply.subscribe();
    if (joined.first) runtime::spawn(client->executor, send_shared(client, std::move(path), joined.pending));
    for (;;) {
        if (SharedReply reply = joined.pending->reply.get()) co_return reply;
        if (!co_await changes.changed()) {
            co_return std::make_shared<const SharedText>(
                std::unexpected(RestFailure{0, "request failed: ended", {}, Failure::Kind::Network, Failure::Cause::Unreached}));
        }
    }
}

// The read made once for its sharers, published to those waiting; null when it failed.
void publish(SharedGets::Pending& pending, shared_reads::Erased read) {
    {
        std::lock_guard made(pending.lock);
        pending.made = true;
        pending.read = std::move(read);
    }
    pending.read_made.set(true);
}

}  // namespace

SharedGets::Changes changes_now(const ApiClient& client) {
    return {client.realtime_events.published(), client.shared_gets->writes_ended.load(), client.socket_openings.get()};
}

runtime::Task<SharedReply> shared_get_text(ApiHandle client, std::string path) {
    const Joined joined = join(*client->shared_gets, path, nullptr, std::nullopt, changes_now(*client));
    co_return co_await reply_of(std::move(client), std::move(path), joined);
}

namespace shared_reads {

runtime::Task<Erased> get(ApiHandle client, std::string path, ErasedReading reading, std::optional<std::string> wish) {
    const Joined joined = join(*client->shared_gets, path, reading, wish, changes_now(*client));
    const SharedReply reply = co_await reply_of(std::move(client), std::move(path), joined);
    const auto alone = [&] {
        std::vector<std::string> own;
        if (wish) own.push_back(*wish);
        return reading(*reply, own);
    };
    if (!joined.shares_read) co_return alone();
    SharedGets::Pending& pending = *joined.pending;
    auto made = pending.read_made.subscribe();
    for (;;) {
        std::vector<std::string> wishes;
        bool claimed = false;
        {
            std::lock_guard taking(pending.lock);
            if (pending.made && pending.read) co_return pending.read;
            if (pending.made) break;
            if (!pending.claimed) {
                pending.claimed = claimed = true;
                wishes = std::move(pending.wishes);
            }
        }
        if (claimed) {
            // Nothing is awaited from the claim to the publishing: an aborted reader never
            // leaves the others waiting.
            Erased read;
            try {
                read = reading(*reply, wishes);
            } catch (...) {
                publish(pending, nullptr);
                throw;
            }
            publish(pending, read);
            co_return read;
        }
        co_await made.changed();
    }
    co_return alone();
}

}  // namespace shared_reads

}  // namespace quorvane::client
