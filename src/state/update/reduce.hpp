#pragma once
// The reducer: applies one message to the state and says what should happen next. It never
// waits and never fails; every outcome is a state change plus an effect.
#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::update {

//! A backend task needs the client and a signed-in session; without them a handler does nothing.
inline bool can_call(const AppState& state) { return state.connection.client && state.connection.session; }

Effect reduce(AppState& state, StateMsg msg);

// One reducer per area; `reduce` hands each message to its area's.
Effect reduce_connection(AppState& state, ConnectionMsg msg);
Effect reduce_window(AppState& state, WindowMsg msg);
Effect reduce_links(AppState& state, LinksMsg msg);
Effect reduce_results(AppState& state, ResultMsg msg);
Effect reduce_conversations(AppState& state, ConversationsMsg msg);
Effect reduce_messages(AppState& state, MessagesMsg msg);
Effect reduce_friends(AppState& state, FriendsMsg msg);
Effect reduce_calls(AppState& state, CallsMsg msg);
Effect reduce_settings(AppState& state, SettingsMsg msg);
Effect reduce_crypto(AppState& state, CryptoMsg msg);
Effect reduce_admin(AppState& state, AdminMsg msg);
Effect reduce_servers(AppState& state, ServersMsg msg);
Effect reduce_roles(AppState& state, RolesMsg msg);
Effect reduce_peer(AppState& state, PeerMsg msg);

}  // namespace quorvane::update
