#pragma once
// The keyed subscriptions the state wants after each step.
#include <vector>

#include "rt/subscriptions/subscription.hpp"
#include "state/app_state.hpp"

namespace quorvane::app {

//! The wanted subscriptions in order; built fresh after every step, started only when new.
std::vector<rt::Subscription> subscriptions(const AppState& state, const AppSender& tx);

}  // namespace quorvane::app
