#pragma once
// The subscriptions that follow the backend connection itself: the realtime socket closing and
// opening again, a reply that refuses the session, and the back-off of a restore that could not
// reach the backend.
#include <chrono>
#include <string>

#include "net/client/api_handle.hpp"
#include "runtime/timer.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::subscriptions {

//! The waits between two tries of a restore: `first`, then twice the last, never above `max`.
struct RestoreBackoff {
    runtime::Clock::duration first = std::chrono::seconds(2);
    runtime::Clock::duration max = std::chrono::seconds(60);
};
inline constexpr RestoreBackoff shipped_restore_backoff{};

//! The wait after `current` in `backoff`.
runtime::Clock::duration next_restore_wait(runtime::Clock::duration current, const RestoreBackoff& backoff);

//! "link-watch": `LinkChanged` whenever the socket's state changes once it has first opened.
runtime::Task<void> watch_link(client::ApiHandle client, AppSender tx);

//! "session-watch": `SessionRefused`, with the backend's reason, once a reply refuses `token`.
runtime::Task<void> watch_session(client::ApiHandle client, AppSender tx, std::string token);

//! "restore-retry" (and "server-retry", for a backend that could not be reached): `RetryRestore`
//! after each wait of the back-off, for as long as it is wanted.
runtime::Task<void> restore_retry_timer(AppSender tx, RestoreBackoff backoff);

}  // namespace quorvane::subscriptions
