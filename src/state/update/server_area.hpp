#pragma once
// What the reducers of the server area share: the request guard, the task requests they start,
// the look-up of a server by id and the handlers' common answers.
#include <algorithm>
#include <optional>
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

//! The selected server is gone for the user (deleted, left, removed): its lists and settings
//! window close, and so do its open channel and joined voice room; the home view goes back to
//! direct messages, and `why` is the toast.
Effect leave_gone_server(AppState& state, const Toast& why);

//! What the server area's handlers share: the state, and the answers a handler gives (the
//! area's error line, a prompt on it, a toast) and the calls about the selected server.
struct ServerAreaHandlers {
    AppState& state;
    ServersState& s = state.servers;

    Effect store(std::string& field, std::string& text) {
        field = std::move(text);
        return Effect::none();
    }
    Effect refuse(std::string text) {
        s.server_error = std::move(text);
        s.server_error_is_prompt = false;
        return Effect::none();
    }
    //! What the user must fill in first: shown on the line, not as a failure.
    Effect prompt(std::string text) {
        s.server_error = std::move(text);
        s.server_error_is_prompt = true;
        return Effect::none();
    }
    //! A failed request in its failure's words.
    Effect toast(std::string text) {
        state.set_toast(said_toast(ToastCause::Failed, std::move(text)));
        return Effect::none();
    }
    Effect error_line(std::optional<std::string>& error) {
        s.server_error = std::move(error);
        s.server_error_is_prompt = false;
        return Effect::none();
    }
    Effect copy(ToastCause copied, std::string text) {
        state.set_toast(copied);
        state.window.ui_requests.emplace_back(CopyTextRequest{std::move(text)});
        return Effect::none();
    }
    //! The selected server when a task may start for it.
    const api::Server* admin_target() const { return can_call(state) ? selected_server(state) : nullptr; }
    //! The selected server for an owner's switch that is not already under way.
    const api::Server* owner_action(bool& busy, ToastCause refusal) {
        const api::Server* server = admin_target();
        if (!server || busy) return nullptr;
        if (!server->is_owner) {
            state.set_toast(refusal);
            return nullptr;
        }
        busy = true;
        return server;
    }
    //! A call about the selected server: its id is sent and handed back with the result.
    job::Call<ServerTask> on_selected(ServerTask task) {
        auto call = server_call(state, task);
        call.target_id = *s.selected_server_id;
        with(call, "serverId", api::BackendValue(call.target_id));
        return call;
    }
};

}  // namespace quorvane::update
