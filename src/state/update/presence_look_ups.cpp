#include "state/update/presence_look_ups.hpp"

#include <string_view>

#include "state/jobs/servers.hpp"

namespace quorvane::update {

namespace {

bool on_its_way(const AppState& state, std::string_view id, MonoClock::time_point now) {
    const auto& asked_at = state.servers.presence_asked;
    const auto asked = asked_at.find(id);
    return asked != asked_at.end() && now - asked->second < state.presence_refresh;
}

}  // namespace

Effect look_up_presence(AppState& state, std::vector<std::string> ids) {
    auto& s = state.servers;
    const auto now = state.now.mono;
    std::erase_if(ids, [&](const std::string& id) { return id.empty() || on_its_way(state, id, now); });
    if (ids.empty() || !state.connection.client) return Effect::none();
    for (const auto& id : ids) s.presence_asked.insert_or_assign(id, now);
    return Effect::task(
        ServersJob{job::LookUpPresence{state.connection.client, s.selected_server_id.value_or(""), std::move(ids)}});
}

Effect look_up_noticed(AppState& state, std::vector<std::string> ids) {
    auto& s = state.servers;
    const auto now = state.now.mono;
    for (const auto& id : ids)
        if (on_its_way(state, id, now)) s.presence_asked_again.insert(id);
    return look_up_presence(state, std::move(ids));
}

}  // namespace quorvane::update
