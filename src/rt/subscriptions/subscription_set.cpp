#include "rt/subscriptions/subscription_set.hpp"

#include <cmath>

#include "rt/subscriptions/timers.hpp"

namespace quorvane::app {

std::vector<rt::Subscription> subscriptions(const AppState& state, const AppSender& tx) {
    std::vector<rt::Subscription> out;
    // Ticks drive the signed-in housekeeping, and expire the toast on every screen: a toast
    // shown on the sign-in view must go too.
    if (state.connection.session || state.toast.toast) out.push_back({"tick", tick_timer(tx)});
    const auto& p = state.panels;
    if (std::fabs(p.members_panel_pos - p.members_panel_target) > 0.6f) {
        out.push_back({"animate-members-panel", members_panel_timer(tx)});
    }
    return out;
}

}  // namespace quorvane::app
