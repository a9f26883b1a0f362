#pragma once
// The realtime socket: one long-lived task per client that keeps a WebSocket open while a
// session token is set, pings it, and publishes what the backend pushes as typed frames.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/http/tls_context.hpp"
#include "net/realtime/ws_frame.hpp"
#include "runtime/watch.hpp"

namespace quorvane::client {
struct ApiClient;
}

namespace quorvane::ws {

using TokenReceiver = runtime::WatchReceiver<std::optional<std::string>>;

struct SocketSettings {
    std::string base_url;
    //! Verifies "wss" servers; the client's context (system roots, peer verification on), made
    //! with the first "wss" attempt.
    std::shared_ptr<client::TlsContext> tls;
    std::chrono::milliseconds ping_period = ws::ping_period;  // qualified: the bare name is this member
    std::chrono::milliseconds ping_answer_limit = ws::ping_answer_limit;
    std::chrono::milliseconds first_delay = first_reconnect_delay;
    std::chrono::milliseconds max_delay = max_reconnect_delay;
    //! Bounds name lookup, connect, TLS and the opening handshake, so that a server that
    //! accepts and then says nothing cannot stall reconnection for good.
    std::chrono::milliseconds open_limit = std::chrono::seconds(30);
    //! The bytes read in a period past which the connection ends: ws::read_per_second in a
    //! second in use.
    std::size_t read_limit = ws::read_per_second;
    std::chrono::milliseconds read_period = std::chrono::seconds(1);
    //! Told each reconnect wait before it starts (lets tests follow the pacing without sleeping it).
    std::function<void(std::chrono::milliseconds)> on_wait;
    //! Told each time the socket has opened.
    std::function<void()> on_open;
    //! Told each time an attempt has ended, the socket lost or closed for a new token, or never
    //! opened (not when the task itself is aborted).
    std::function<void()> on_close;
};

//! The client's socket task, started only by client::start_connection_once. It holds the client
//! for its whole life, so the token cell it follows is never closed while it runs.
runtime::Task<void> run_socket(std::shared_ptr<client::ApiClient> client, TokenReceiver token);

//! The socket loop itself: runs until the token cell is closed. Prints nothing; every failure
//! leads to a paced retry.
runtime::Task<void> run_socket_with(SocketSettings settings, TokenReceiver token,
                                    runtime::Broadcast<api::RealtimeFrame> events);

}  // namespace quorvane::ws
