/*
 * Follows who else is typing in one conversation and posts their names when the list changes.
 * `watch_typing` feeds typing notices into a table that keeps the time of each user's last one,
 * and a timer tick drops those who have gone quiet. Both paths end in one comparison with the
 * names last posted, so a repeated notice sends nothing.
 */
#include "rt/subscriptions/typing.hpp"

#include <algorithm>

#include "runtime/select.hpp"

namespace quorvane::subscriptions {

using namespace runtime::awaitable_operators;

TypingTable::TypingTable(std::string conversation_id, std::string own_user_id)
    : conversation_id_(std::move(conversation_id)), own_user_id_(std::move(own_user_id)) {}

bool TypingTable::take(const api::TypingNotice& notice, runtime::Clock::time_point now) {
    // The backend echoes the user's own typing back: the line shows only the others.
    if (notice.conversation_id != conversation_id_ || notice.user.user_id == own_user_id_) return false;
    // A typist already listed is overwritten, so each notice starts their expiry over; the result
    // is true then too.
    typists_[notice.user.user_id] = {notice.user.display_name, now};
    return true;
}

bool TypingTable::expire(runtime::Clock::time_point now, runtime::Clock::duration expiry) {
    return std::erase_if(typists_, [&](const auto& t) { return now - t.second.second >= expiry; }) > 0;
}

bool TypingTable::empty() const { return typists_.empty(); }

runtime::Clock::time_point next_tick_after(runtime::Clock::time_point due, runtime::Clock::time_point now,
                                           runtime::Clock::duration tick) {
    if (due > now) return due;
    // Lands strictly after `now` while keeping the schedule of `due`: with due at 10 s, a tick of
    // 2 s and now at 15 s, two whole ticks have passed and one more gives 16 s. `tick` must not be
    // zero.
    return due + ((now - due) / tick + 1) * tick;
}

std::vector<std::string> TypingTable::names() const {
    std::vector<std::string> out;
    for (const auto& [id, entry] : typists_) out.push_back(entry.first);
    // `unique` drops only neighbours, so equal names must be sorted together first; two users with
    // the same display name show once. The fixed order also lets the caller compare lists.
    std::ranges::sort(out);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

runtime::Task<void> watch_typing(client::ApiHandle client, AppSender tx, std::string conversation_id,
                                 std::string own_user_id, TypingTiming timing,
                                 runtime::Clock::duration reconnect_delay) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    client::start_connection_once(client);
    auto inbox = subscribe_frames(client, ex);
    // The ticks keep one schedule from the start, but the timer is waited on only while someone
    // is on the line: with no one to drop, a tick would wake the client for nothing.
    runtime::asio::steady_timer timer(ex);
    auto due = runtime::Clock::now();
    TypingTable table(conversation_id, std::move(own_user_id));
    std::vector<std::string> posted;

    for (;;) {
        bool ticked = false;
        if (table.empty()) {
            co_await inbox.wait_ready();
        } else {
            due = next_tick_after(due, runtime::Clock::now(), timing.tick);
            timer.expires_at(due);
            auto waiting = runtime::on_strand(inbox.wait_ready() || timer.async_wait(runtime::use_awaitable));
            ticked = (co_await std::move(waiting)).index() == 1;
        }
        const auto now = runtime::Clock::now();
        // Expiry runs before the queue is read: a typist dropped here whose next notice is already
        // waiting is back before the names are compared.
        bool changed = ticked && table.expire(now, timing.expiry);
        while (auto event = inbox.try_recv()) {
            if (const auto* frame = std::get_if<api::RealtimeFrame>(&*event)) {
                const auto* notice = std::get_if<api::TypingNotice>(frame);
                // `take` stands left of `||` so that it still runs when `changed` is already true.
                if (notice) changed = table.take(*notice, now) || changed;
            } else if (std::holds_alternative<runtime::Closed>(*event)) {
                // The table is kept across the new subscription; typists who send nothing more
                // expire as usual.
                inbox = co_await resubscribe_frames(client, ex, reconnect_delay);
                break;
            }  // lost frames are not worth a refresh: the next frame of each typist comes soon
        }
        if (!changed) continue;
        auto names = table.names();
        if (names == posted) continue;
        posted = names;
        if (!tx.send(StateMsg(ResultMsg(msg::SubscriptionSelectEvent{std::move(names), conversation_id})))) co_return;
    }
}

}  // namespace quorvane::subscriptions
