// Links handed to the client from the command line or a second start, and the join
// confirmation a server link brings up.
#include "state/jobs/call.hpp"
#include "state/image_effects.hpp"
#include "state/jobs/servers.hpp"
#include "state/msg/links.hpp"
#include "state/update/area.hpp"
#include "state/update/server_area.hpp"
#include "state/update/server_opening.hpp"
#include "state/update/window_area.hpp"
#include "util/invite_link.hpp"
#include "util/log.hpp"
#include "util/shell_text.hpp"

namespace quorvane::update {

namespace {

using api::BackendValue;

void close_confirmation(LinkState& l) {
    l.join_confirm_open = false;
    l.join_preview_name.clear();
    l.join_preview_icon_url.clear();
    l.join_preview_invite_code.clear();
    l.join_preview_invites_paused = false;
}

struct LinksHandlers {
    AppState& state;
    LinkState& l = state.links;

    Effect operator()(msg::OpenLink& m) {
        // Before the backend client exists nothing can resolve the link: keep the latest one for
        // ServerConnected instead of dropping it.
        if (!state.connection.client) {
            l.pending_link = std::move(m.link);
            return Effect::none();
        }
        auto code = util::parse_join_link(m.link);
        if (!code) {
            log::line("warning: ignoring malformed deep link: " + util::escape_hidden_controls(m.link));
            return Effect::none();
        }
        // Resolved with the code alone: a link may be opened before signing in.
        job::Call<ServerTask> call;
        call.task = ServerTask::ResolveCustomSlug;
        call.client = state.connection.client;
        call.value = *code;
        call.args.emplace("slug", BackendValue(std::move(*code)));
        return start(std::move(call));
    }
    Effect operator()(msg::CustomSlugResolved& m) {
        if (m.error) {
            state.set_toast(said_toast(ToastCause::Failed, std::move(*m.error)));
            return Effect::none();
        }
        // No question about a server the link does not name.
        if (!m.server) {
            state.set_toast(ToastCause::DeadLink);
            return Effect::none();
        }
        // A server the user is already in needs no question: it opens.
        if (can_call(state) && find_server(state.servers, m.server->server_id) != nullptr)
            return open_server(state, std::move(m.server->server_id));
        l.join_preview_name = std::move(m.server->name);
        l.join_preview_icon_url = std::move(m.server->icon_url);
        l.join_preview_invite_code = std::move(m.server->invite_code);
        l.join_preview_invites_paused = m.server->invites_paused;
        l.join_confirm_open = true;
        return fetch_missing_images(state, {l.join_preview_icon_url});
    }
    Effect operator()(msg::ConfirmJoinServer&) {
        if (!can_call(state) || l.join_preview_invite_code.empty()) return Effect::none();
        auto call = server_call(state, ServerTask::ConfirmJoin);
        return start(with(call, "inviteCode", BackendValue(l.join_preview_invite_code)));
    }
    Effect operator()(msg::ConfirmJoinServerDone& m) {
        // A dead link is not worth another try: the confirmation goes with the news.
        if (m.dead_link) {
            close_confirmation(l);
            state.set_toast(ToastCause::DeadLink);
            return Effect::none();
        }
        if (m.error) {
            state.set_toast(said_toast(ToastCause::Failed, std::move(*m.error)));
            return Effect::none();
        }
        close_confirmation(l);
        state.set_toast(ToastCause::ServerJoined);
        return open_server(state, std::move(m.server_id));
    }
    Effect operator()(msg::CancelJoinServer&) {
        close_confirmation(l);
        return Effect::none();
    }
    Effect operator()(msg::OpenMessageSearch&) { return open_message_search(state); }
    Effect operator()(msg::CloseMessageSearch&) {
        close_message_search(state);
        return Effect::none();
    }
    Effect operator()(msg::MessageSearchChanged& m) { return message_search_changed(state, std::move(m.text)); }
    Effect operator()(msg::MessageSearchResult& m) { return message_search_result(state, std::move(m)); }
    Effect operator()(msg::JumpToSearchResult& m) { return jump_to_search_result(state, m.index); }
};

}  // namespace

Effect reduce_links(AppState& state, LinksMsg msg) { return std::visit(LinksHandlers{state}, msg); }

}  // namespace quorvane::update
