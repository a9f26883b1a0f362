#include <utility>
#include <variant>

#include "state/msg/state_msg.hpp"
#include "state/update/area_reducers.hpp"
#include "state/update/call_area.hpp"

namespace quorvane::update {

namespace {

//! Hands the message to `reducer` when it belongs to that reducer's area.
template <class Area>
bool reduce_if_area(AppState& state, StateMsg& msg, Effect (*reducer)(AppState&, Area), Effect& out) {
    Area* held = std::get_if<Area>(&msg);
    if (held) out = reducer(state, std::move(*held));
    return held != nullptr;
}

//! The message to the reducer of its area. A list of reducers rather than std::visit over
//! overloads: the visit weighs every area against every overload, a fifth of this file's memory.
template <class... Area>
Effect reduce_by_area(AppState& state, StateMsg& msg, Effect (*... reducer)(AppState&, Area)) {
    // Each reducer's area is an alternative (get_if), so as many reducers as areas cover them all.
    static_assert(sizeof...(Area) == std::variant_size_v<StateMsgVariant>, "an area without its reducer");
    Effect out = Effect::none();
    (reduce_if_area(state, msg, reducer, out) || ...);
    return out;
}

}  // namespace

Effect reduce(AppState& state, StateMsg msg) {
    const bool rang = call_rings_here(state.calls);
    Effect effect = reduce_by_area(state, msg, &reduce_connection, &reduce_window, &reduce_links, &reduce_results,
                                   &reduce_conversations, &reduce_messages, &reduce_friends, &reduce_calls,
                                   &reduce_settings, &reduce_crypto, &reduce_admin, &reduce_servers, &reduce_roles,
                                   &reduce_peer);
    // The incoming call's notification lasts as long as its ringing, whatever ended that: an
    // answer, a decline, the caller's cancel, the call's end or a sign-out.
    if (rang && !call_rings_here(state.calls)) return Effect::batch({std::move(effect), withdraw_call_notice()});
    return effect;
}

}  // namespace quorvane::update
