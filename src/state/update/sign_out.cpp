// The session's end: sign-out here, and the backend's refusal of the session.
#include "records/value/convex_parse.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/connection.hpp"
#include "state/msg/connection.hpp"
#include "state/update/area.hpp"
#include "state/update/connection_handlers.hpp"

namespace quorvane::update {

// The backend forgot the session or a ban ended it: every action would fail, so the user signs in
// again, told why. A refusal of an older session's token changes nothing.
Effect session_refused(AppState& state, msg::SessionRefused m) {
    auto& c = state.connection;
    if (!c.session || c.session->token != m.token) return Effect::none();
    Effect forget = session_file_job(state, std::nullopt);
    if (c.client) client::set_session_token(*c.client, std::nullopt);
    state.reset_for_sign_out();
    c.line = ConnectionState::Line::Connected;
    state.auth.auth_error =
        AuthLine{AuthCause::Said, m.reason.empty() ? std::string(convex_parse::session_expired) : std::move(m.reason)};
    return forget;
}

Effect sign_out(AppState& state) {
    // First and always: a process that ends before the backend answers must not restore. The
    // disk queue runs it ahead of anything asked later, and before the process ends.
    Effect forget = session_file_job(state, std::nullopt);
    auto& c = state.connection;
    if (can_call(state))
        return Effect::batch(
            {std::move(forget), connection_task(job::session_call(ConnectionTask::SignOut, c.client, c.session->token))});
    if (c.client) client::set_session_token(*c.client, std::nullopt);
    state.reset_for_sign_out();
    return forget;
}

Effect signed_out(AppState& state, msg::SignedOut m) {
    if (state.connection.client) client::set_session_token(*state.connection.client, std::nullopt);
    state.reset_for_sign_out();
    // Signed out here either way; the user must know the session may still be valid there.
    if (m.error) state.set_toast(said_toast(ToastCause::SignedOutHereOnly, std::move(*m.error)), true);
    return Effect::none();
}

}  // namespace quorvane::update
