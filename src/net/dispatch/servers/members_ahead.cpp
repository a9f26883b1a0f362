#include "net/dispatch/servers/members_ahead.hpp"

#include <boost/asio/post.hpp>

#include "runtime/task.hpp"

namespace quorvane::dispatch_servers {

void end_members_ahead(MembersAhead& s) {
    s.ending.store(true, std::memory_order_relaxed);
    {
        std::lock_guard held(s.reading);
        s.over = true;
    }
    s.grown.close();
}

namespace {

// Reads the entries that have come, a batch at a time, until the text is given up.
runtime::Task<void> read_ahead(std::shared_ptr<MembersAhead> s) {
    auto changes = s->grown.subscribe();
    for (;;) {
        bool read = false;
        if (s->ending.load(std::memory_order_relaxed)) co_return;
        {
            std::lock_guard held(s->reading);
            if (s->over) co_return;
            const std::size_t arrived = s->arrived.load(std::memory_order_acquire);
            read = api::read_members_ahead(s->ahead, std::string_view(s->text, arrived), s->base_url,
                                           members_ahead_batch);
        }
        if (read) continue;
        if (!co_await changes.changed()) co_return;
    }
}

}  // namespace

std::shared_ptr<const client::BodyWatch> members_ahead_watch(std::shared_ptr<MembersAhead> state) {
    auto watch = std::make_shared<client::BodyWatch>();
    watch->begun = [s = state](const char* text, std::uint64_t length) {
        bool start = false;
        {
            std::lock_guard held(s->reading);
            start = ++s->exchanges == 1 && !s->over && length >= members_ahead_from;
            if (start) {
                s->text = text;
                s->ahead.declared = static_cast<std::size_t>(length);
            }
        }
        if (start) runtime::spawn(s->executor, read_ahead(s));
    };
    watch->arrived = [s = state](std::size_t kept) {
        s->arrived.store(kept, std::memory_order_release);
        s->grown.set(kept);
    };
    watch->closed = [s = std::move(state)] { end_members_ahead(*s); };
    return watch;
}

std::shared_ptr<MembersAhead> start_members_tail(runtime::Executor executor, std::string base_url,
                                                 std::string_view text, std::size_t from) {
    auto s = std::make_shared<MembersAhead>(std::move(executor), std::move(base_url));
    s->text = text.data();
    s->exchanges = 1;
    s->ahead = api::members_ahead_at(text, from);
    s->arrived.store(text.size(), std::memory_order_release);
    s->grown.close();  // the text is whole: the reader stops where it can read no further
    // Posted, since a task spawned from a worker of the pool would start on this very thread and
    // read its part before the reader of the rest goes on.
    runtime::asio::post(s->executor, [s] { runtime::spawn(s->executor, read_ahead(s)); });
    return s;
}

api::MemberTail members_tail(const client::ApiHandle& client, std::string_view text, const api::MemberReadAhead& ahead,
                             std::shared_ptr<MembersAhead>& tail) {
    const std::size_t read_to = ahead.entries.empty() ? 0 : ahead.entries.back().second;
    if (read_to > text.size() || text.size() - read_to < members_ahead_from) return {};
    // Halfway through what is left, each reader has as much to read.
    const std::size_t from = api::member_entry_guess(text, read_to + (text.size() - read_to) / 2);
    if (from == std::string_view::npos) return {};
    tail = start_members_tail(client->executor, client->base_url, text, from);
    return {from, [s = tail] { return take_members_ahead(*s); }};
}

api::MemberReadAhead take_members_ahead(MembersAhead& s) {
    end_members_ahead(s);
    std::lock_guard held(s.reading);
    if (s.exchanges != 1) return {};
    return std::move(s.ahead);
}

}  // namespace quorvane::dispatch_servers
