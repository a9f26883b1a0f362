#pragma once
// The subscriptions that are plain timers: each sends one fixed message at its period while
// its key is wanted.
#include <chrono>

#include "runtime/timer.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::app {

constexpr auto tick_period = std::chrono::seconds(5);
//! How long a toast shows while others wait for it (alone, it goes at the first tick after this).
constexpr auto toast_turn = std::chrono::seconds(3);
constexpr auto members_panel_period = std::chrono::milliseconds(16);
constexpr auto update_check_period = std::chrono::seconds(1800);
//! The outbox's back-off: the wait after the first copy the backend did not take, doubled at
//! each further one in a row, never above the last.
constexpr auto outbox_retry_first = std::chrono::seconds(2);
constexpr auto outbox_retry_max = std::chrono::seconds(60);

//! The wait before the next try after `failures` tries in a row that the backend did not take.
runtime::Clock::duration outbox_retry_wait(int failures);

//! Sends `msg` at every tick of an interval of `period`; the first tick is due at once and is
//! skipped when `skip_first`. Ends when the app channel is closed.
runtime::Task<void> timer(AppSender tx, runtime::Clock::duration period, StateMsg msg, bool skip_first);

//! "tick": `Tick` at once, then every 5 s.
runtime::Task<void> tick_timer(AppSender tx);
//! "toast-turn:{shown}": `ToastTimeUp` for that toast once its turn is over.
runtime::Task<void> toast_turn_timer(AppSender tx, std::uint64_t shown);
//! "animate-members-panel": `MembersPanelAnimationTick` at once, then every 16 ms.
runtime::Task<void> members_panel_timer(AppSender tx);
//! "update-check": `CheckForUpdates` one period after the start, then every period; nothing at
//! the start itself.
//! "outbox-retry:{failures}": `RetryOutbox` after each `wait`, until the key goes.
runtime::Task<void> outbox_retry_timer(AppSender tx, runtime::Clock::duration wait);
runtime::Task<void> update_check_timer(AppSender tx, runtime::Clock::duration period = update_check_period);

}  // namespace quorvane::app
