#include "state/msg/state_msg.hpp"
#include "state/update/area_reducers.hpp"

namespace quorvane::update {

namespace {
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
}  // namespace

Effect reduce(AppState& state, StateMsg msg) {
    return std::visit(
        Overloaded{
            [&](ConnectionMsg& m) { return reduce_connection(state, std::move(m)); },
            [&](WindowMsg& m) { return reduce_window(state, std::move(m)); },
            [&](LinksMsg& m) { return reduce_links(state, std::move(m)); },
            [&](ResultMsg& m) { return reduce_results(state, std::move(m)); },
            [&](ConversationsMsg& m) { return reduce_conversations(state, std::move(m)); },
            [&](MessagesMsg& m) { return reduce_messages(state, std::move(m)); },
            [&](FriendsMsg& m) { return reduce_friends(state, std::move(m)); },
            [&](CallsMsg& m) { return reduce_calls(state, std::move(m)); },
            [&](SettingsMsg& m) { return reduce_settings(state, std::move(m)); },
            [&](CryptoMsg& m) { return reduce_crypto(state, std::move(m)); },
            [&](AdminMsg& m) { return reduce_admin(state, std::move(m)); },
            [&](ServersMsg& m) { return reduce_servers(state, std::move(m)); },
            [&](RolesMsg& m) { return reduce_roles(state, std::move(m)); },
            [&](PeerMsg& m) { return reduce_peer(state, std::move(m)); },
        },
        msg);
}

}  // namespace quorvane::update
