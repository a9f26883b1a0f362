// Connection: the backend client coming up.
#include "state/update/reduce.hpp"

namespace quorvane::update {

namespace {

Effect server_connected(AppState& state, msg::ServerConnected m) {
    state.connection.status = "Connected to server";
    state.connection.client = std::move(m.client);
    // A link given at launch came before the client; it is handled now, as if it came anew.
    if (auto link = std::exchange(state.links.pending_link, std::nullopt)) {
        return emit_message(LinksMsg{msg::OpenLink{std::move(*link)}});
    }
    return Effect::none();
}

}  // namespace

Effect reduce_connection(AppState& state, ConnectionMsg msg) {
    struct Handlers {
        AppState& state;
        Effect operator()(msg::ServerConnected& m) { return server_connected(state, std::move(m)); }
        // The result of a fire-and-forget call whose outcome the client does not show.
        Effect operator()(msg::PublicKeyPublished&) { return Effect::none(); }
    };
    return std::visit(Handlers{state}, msg);
}

}  // namespace quorvane::update
