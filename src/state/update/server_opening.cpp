/*
 * Keeps a wanted server and channel in ServersState until the lists hold them, then selects them
 * through reduce_servers, as a click would. A wish is taken out of the state before it is acted
 * on, so it is carried out once.
 */
#include "state/update/server_opening.hpp"

#include <algorithm>
#include <utility>

#include "state/msg/servers.hpp"
#include "state/update/area_reducers.hpp"
#include "state/update/server_area.hpp"

namespace quorvane::update {

Effect open_server(AppState& state, std::string server_id, std::optional<std::string> channel_id) {
    auto& s = state.servers;
    s.server_to_open = std::move(server_id);
    s.channel_to_open = std::move(channel_id);
    return open_awaited_server(state);
}

Effect open_awaited_server(AppState& state) {
    auto& s = state.servers;
    if (!s.server_to_open || find_server(s, *s.server_to_open) == nullptr) return Effect::none();
    std::string id = *std::exchange(s.server_to_open, std::nullopt);
    // Held aside while the server is selected and put back afterwards, so that the selection
    // cannot act on it or clear it.
    std::optional<std::string> channel = std::exchange(s.channel_to_open, std::nullopt);
    Effect selected = reduce_servers(state, ServersMsg{msg::SelectServer{std::move(id)}});
    s.channel_to_open = std::move(channel);
    Effect opened = open_awaited_channel(state);
    if (opened.is_none()) return selected;
    return Effect::batch({std::move(selected), std::move(opened)});
}

Effect open_awaited_channel(AppState& state) {
    auto& s = state.servers;
    // While the server is still awaited, the list belongs to another one.
    if (!s.channel_to_open || s.server_to_open) return Effect::none();
    if (std::ranges::find(s.channels, *s.channel_to_open, &api::Channel::conversation_id) == s.channels.end())
        return Effect::none();
    std::string id = *std::exchange(s.channel_to_open, std::nullopt);
    return reduce_servers(state, ServersMsg{msg::SelectChannel{std::move(id)}});
}

}  // namespace quorvane::update
