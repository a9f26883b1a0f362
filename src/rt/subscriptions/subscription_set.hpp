#pragma once
// The keyed subscriptions the state wants after each step.
#include <vector>

#include "platform/invite_camera.hpp"
#include "rt/subscriptions/connection_watch.hpp"
#include "rt/subscriptions/live_query.hpp"
#include "rt/subscriptions/subscription.hpp"
#include "state/app_state.hpp"

namespace quorvane::app {

//! The wanted subscriptions in order; built fresh after every step, started only when new.
//! The live lists run with `timing` and a restore's tries with `backoff`: the shipped values
//! unless a test shortens them. The invite scanner scans with `camera` (none: no camera layer).
std::vector<rt::Subscription> subscriptions(
    const AppState& state, const AppSender& tx, const subscriptions::LiveTiming& timing = subscriptions::shipped_timing,
    const subscriptions::RestoreBackoff& backoff = subscriptions::shipped_restore_backoff,
    const platform::InviteCameraHandle& camera = nullptr);

}  // namespace quorvane::app
