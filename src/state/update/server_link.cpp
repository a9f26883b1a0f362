// The server link as the sign-in view and the status line know it: the backend client coming
// up, whether the backend answers, Retry, and the realtime socket lost and back.
#include "state/jobs/connection.hpp"
#include "state/msg/connection.hpp"
#include "state/msg/links.hpp"
#include "state/update/area.hpp"
#include "state/update/connection_handlers.hpp"

namespace quorvane::update {

namespace {

using Reach = ConnectionState::Reach;
using Line = ConnectionState::Line;

bool is_cause(const std::optional<AuthLine>& line, AuthCause cause) { return line && line->cause == cause; }

// The lines that tell of a failed action, which the connection's return makes stale. A call's
// end is news of what happened, not a failed action: it stays until the next call, but for a
// request the cut kept from the backend.
void clear_failure_lines(AppState& state) {
    const auto& end = state.calls.end_line;
    const bool call_end = is_cause(state.conversations.chat_line, ChatCause::CallEnded) && end &&
                          end->cause != CallCause::RequestUnreachable;
    if (!call_end) state.conversations.chat_line.reset();
    state.conversations.group_error.reset();
    state.servers.server_error.reset();
}

}  // namespace

Effect ask_server(const ConnectionState& c) { return Effect::task(ConnectionJob{job::AskServer{c.client}}); }

Effect server_connected(AppState& state, msg::ServerConnected m) {
    auto& c = state.connection;
    // Connected only once the backend answers: the client alone has reached nothing yet.
    c.line = Line::Connecting;
    c.reach = Reach::Asking;
    c.client = std::move(m.client);
    std::vector<Effect> effects{ask_server(c)};
    // A saved sign-in still being read starts its restore when it arrives.
    if (c.saved_session) effects.push_back(start_restore(c));
    // A link given at launch came before the client; it is handled now, as if it came anew.
    if (auto link = std::exchange(state.links.pending_link, std::nullopt)) {
        effects.push_back(emit_message(LinksMsg{msg::OpenLink{std::move(*link)}}));
    }
    if (effects.size() == 1) return std::move(effects.front());
    return Effect::batch(std::move(effects));
}

// What the backend's answer, or its silence, makes true on the sign-in view. A session is its
// own proof that the backend answers.
Effect server_answered(AppState& state, msg::ServerAnswered m) {
    auto& c = state.connection;
    auto& error = state.auth.auth_error;
    if (!m.error) {
        c.reach = Reach::Answered;
        // A saved sign-in waiting for its key is no trouble of the server's: the line says it answers.
        if ((!c.restore_retrying || c.saved_session_notice) && !c.link_lost) c.line = Line::Connected;
        // The lines that said it could not be reached are stale now.
        if (is_cause(error, AuthCause::Unreachable) || is_cause(error, AuthCause::NetworkError)) error.reset();
        return Effect::none();
    }
    if (c.session) return Effect::none();
    c.reach = Reach::Unreachable;
    if (c.restore_retrying) return Effect::none();
    c.line = Line::Unreachable;
    // A certificate that does not verify is said as such: the address answers, untrusted.
    const bool untrusted = m.error->cause == client::Failure::Cause::UntrustedCertificate;
    if (!state.auth.auth_busy && (!error || is_cause(error, AuthCause::NetworkError)))
        error = AuthLine{untrusted ? AuthCause::Untrusted : AuthCause::Unreachable};
    return Effect::none();
}

// A request of the sign-in view that did not reach the backend: its line is not "Connected".
void note_unreachable(ConnectionState& c, bool unreachable) {
    if (!unreachable || c.session) return;
    c.reach = Reach::Unreachable;
    c.line = Line::Unreachable;
}

// The sign-in view's Retry reconnects without a client; with one, it retries a restore that
// could not reach the backend.
Effect retry_connection(AppState& state) {
    auto& c = state.connection;
    // A saved sign-in whose key could not be had is read again.
    if (c.saved_session_notice && !c.session) {
        Effect again = read_saved_session_again(state);
        if (c.client) return again;
        c.line = Line::Reconnecting;
        return Effect::batch({std::move(again), connection_task(job::Connect{c.api_url})});
    }
    if (c.client && !c.saved_session && c.reach != Reach::Unreachable) {
        c.line = Line::AlreadyConnected;
        return Effect::none();
    }
    c.line = Line::Reconnecting;
    state.auth.auth_error.reset();
    if (c.client && c.saved_session) return start_restore(c);
    if (c.client) return ask_server(c);
    return connection_task(job::Connect{c.api_url});
}

// Only a socket that was open and closed counts as lost: the first opening after a sign-in is
// no return.
Effect link_changed(AppState& state, msg::LinkChanged m) {
    auto& c = state.connection;
    if (!c.session) return Effect::none();
    if (!m.open) {
        if (!c.link_lost) c.link_lost_at_ms = state.now.wall_ms;
        c.link_lost = true;
        if (state.calls.active_call) state.calls.own_link_lost = true;
        c.line = Line::Reconnecting;
        return Effect::none();
    }
    if (!c.link_lost) return Effect::none();
    c.link_lost = false;
    c.line = Line::Connected;
    clear_failure_lines(state);
    return Effect::none();
}

}  // namespace quorvane::update
