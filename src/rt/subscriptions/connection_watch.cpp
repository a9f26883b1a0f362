#include "rt/subscriptions/connection_watch.hpp"

#include <algorithm>
#include <cstdint>

#include "net/client/client.hpp"

namespace quorvane::subscriptions {

runtime::Clock::duration next_restore_wait(runtime::Clock::duration current, const RestoreBackoff& backoff) {
    return std::min(current * 2, backoff.max);
}

// No co_await sits in a condition here (g++ 12 rule 1, docs/toolchain.md).
runtime::Task<void> watch_link(client::ApiHandle client, AppSender tx) {
    auto open = client->socket_open.subscribe();
    // A socket that has not opened yet is no loss: only changes are told.
    bool told = false;
    std::uint64_t openings_seen = client->socket_openings.get();
    for (;;) {
        // The count first: the socket counts an opening once it is open. A count that moved while
        // the value reads as told means two changes came before this watch woke (opened and
        // closed, or closed and opened): both are told, or a loss would never show.
        const std::uint64_t openings = client->socket_openings.get();
        const bool now = open.get_and_mark_seen();
        if (openings != openings_seen && now == told) {
            if (!tx.send(ConnectionMsg{msg::LinkChanged{!now}})) co_return;
            told = !now;
        }
        openings_seen = openings;
        if (now != told) {
            told = now;
            if (!tx.send(ConnectionMsg{msg::LinkChanged{now}})) co_return;
        }
        const bool more = co_await open.changed();
        if (!more) co_return;
    }
}

runtime::Task<void> watch_session(client::ApiHandle client, AppSender tx, std::string token) {
    auto refused = client->refused_session.subscribe();
    bool told = false;
    for (;;) {
        const auto now = refused.get_and_mark_seen();
        // Told once: the state ends the session, and with it this watch.
        if (now && now->token == token && !told) {
            told = true;
            if (!tx.send(ConnectionMsg{msg::SessionRefused{token, now->reason}})) co_return;
        }
        const bool more = co_await refused.changed();
        if (!more) co_return;
    }
}

runtime::Task<void> restore_retry_timer(AppSender tx, RestoreBackoff backoff) {
    auto wait = backoff.first;
    for (;;) {
        co_await runtime::sleep_for(wait);
        if (!tx.send(ConnectionMsg{msg::RetryRestore{}})) co_return;
        wait = next_restore_wait(wait, backoff);
    }
}

}  // namespace quorvane::subscriptions
