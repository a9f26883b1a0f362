#pragma once
// The reducer: applies one message to the state and says what should happen next. It never
// waits and never fails; every outcome is a state change plus an effect. `reduce` hands each
// message to its area's reducer; a handler that passes a message on to another area calls that
// area's reducer, without the whole StateMsg.
#include "state/msg/admin.hpp"
#include "state/msg/calls.hpp"
#include "state/msg/connection.hpp"
#include "state/msg/conversations.hpp"
#include "state/msg/crypto.hpp"
#include "state/msg/friends.hpp"
#include "state/msg/links.hpp"
#include "state/msg/messages.hpp"
#include "state/msg/peer.hpp"
#include "state/msg/results.hpp"
#include "state/msg/roles.hpp"
#include "state/msg/servers.hpp"
#include "state/msg/settings.hpp"
#include "state/msg/window.hpp"
#include "state/effect.hpp"

namespace quorvane {
struct AppState;
struct StateMsg;
}  // namespace quorvane

namespace quorvane::update {

Effect reduce(AppState& state, StateMsg msg);

// One reducer per area.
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
