#pragma once
// What the reducers of the server area share: the request guard, the task requests they start
// and the look-up of a server by id.
#include <algorithm>
#include <string>
#include <string_view>

#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/servers.hpp"
#include "state/update/area.hpp"
#include "util/text.hpp"

namespace quorvane::update {

//! A call of `task` with "sessionToken" first; the caller adds its own keys (`job::with`).
inline job::Call<ServerTask> server_call(const AppState& state, ServerTask task) {
    return job::session_call(task, state.connection.client, state.connection.session->token);
}

inline Effect start(job::Call<ServerTask> call) { return Effect::task(ServersJob{std::move(call)}); }

inline api::Server* find_server(ServersState& s, std::string_view id) {
    auto it = std::ranges::find(s.servers, id, &api::Server::server_id);
    return it == s.servers.end() ? nullptr : &*it;
}

//! The selected server's record; none when no server is selected or it left the list.
inline const api::Server* selected_server(const AppState& state) {
    const auto& s = state.servers;
    if (!s.selected_server_id) return nullptr;
    auto it = std::ranges::find(s.servers, *s.selected_server_id, &api::Server::server_id);
    return it == s.servers.end() ? nullptr : &*it;
}

inline std::string trimmed(std::string_view s) { return std::string(text::trim(s)); }

}  // namespace quorvane::update
