// Links handed to the client from the command line or a second start.
#include "state/update/reduce.hpp"

namespace quorvane::update {

Effect reduce_links(AppState& state, LinksMsg msg) {
    auto& link = std::get<msg::OpenLink>(msg).link;
    // Before the backend client exists nothing can resolve the link: keep the latest one for
    // ServerConnected instead of dropping it.
    if (!state.connection.client) state.links.pending_link = std::move(link);
    // With a client, join links are resolved by the join confirmation's handler.
    return Effect::none();
}

}  // namespace quorvane::update
