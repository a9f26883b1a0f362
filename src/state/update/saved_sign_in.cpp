// The saved sign-in: "session.txt" read at start, its restore and the back-off that retries it,
// and the session taken from a sign-in or a restore.
#include "state/conversation_ops.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/connection.hpp"
#include "state/jobs/crypto.hpp"
#include "state/msg/connection.hpp"
#include "state/rules/auth_form.hpp"
#include "state/update/area.hpp"
#include "state/update/connection_handlers.hpp"

namespace quorvane::update {

namespace {

using Reach = ConnectionState::Reach;

// The restore sends the token alone, so a refusal of its request is one of the token: the backend
// does not know the session (400, 401) or will not take it (403, a ban among them). Any other
// answer, or none, says nothing of the token.
bool refuses_token(const client::Failure& failure) {
    return failure.status == 400 || failure.status == 401 || failure.status == 403;
}

// The line that said why the saved sign-in could not be opened goes with its cause.
void forget_saved_session_notice(AppState& state) {
    auto& c = state.connection;
    const auto& line = state.auth.auth_error;
    if (std::exchange(c.saved_session_notice, std::nullopt) && line && line->cause == AuthCause::SavedSignIn)
        state.auth.auth_error.reset();
    c.restore_retrying = c.restore_retrying && c.saved_session.has_value();
}

}  // namespace

Effect session_file_job(const AppState& state, std::optional<std::string> token) {
    return Effect::task(CryptoJob{job::SaveSession{state.local, std::move(token)}});
}

// Shared by a sign-in and a restore: the verification view opens at its code stage when the
// account has an address to send the code to.
void take_session(AppState& state, api::AuthSession session) {
    state.verify.verify_email = session.email;
    state.verify.verify_code_sent = !session.email.empty();
    state.connection.session = std::move(session);
}

// The saved token goes to the client, which then opens its realtime connection, and "auth:me"
// asks whose it is.
Effect start_restore(ConnectionState& c) {
    std::string token = *std::exchange(c.saved_session, std::nullopt);
    client::set_session_token(*c.client, token);
    client::start_connection_once(c.client);
    auto call = job::session_call(ConnectionTask::LoadCurrentUser, c.client, token);
    call.value = std::move(token);
    return connection_task(std::move(call));
}

Effect read_saved_session_again(const AppState& state) {
    return Effect::task(CryptoJob{job::LoadSavedSession{state.local}});
}

// "session.txt" read at start: restored at once when the client is up, else when it comes. A
// sign-in the user made meanwhile is not replaced by it. A file whose key cannot be had now (a
// keyring that errs, a key file that is not fit) stays on disk; the sign-in view says why, and
// the file is read again on the restore's back-off until it opens.
Effect saved_session_loaded(AppState& state, msg::SavedSessionLoaded m) {
    auto& c = state.connection;
    if (c.session || state.auth.auth_busy) return Effect::none();
    if (m.notice) {
        // Said once: the form's own edits clear the line, and a read on the back-off that meets the
        // same trouble does not bring it back over what the user types.
        if (c.saved_session_notice != m.notice) state.auth.auth_error = AuthLine{AuthCause::SavedSignIn, *m.notice};
        c.saved_session_notice = std::move(m.notice);
        c.restore_retrying = true;
        return Effect::none();
    }
    forget_saved_session_notice(state);
    if (!m.token) return Effect::none();
    c.saved_session = std::move(m.token);
    if (!c.client) return Effect::none();
    return start_restore(c);
}

// A step of the back-off after a restore that could not reach the backend; the sign-in made
// meanwhile, or a restore already under way, leaves it nothing to do.
Effect retry_restore(AppState& state) {
    auto& c = state.connection;
    if (c.client && !c.session && !c.saved_session && !c.saved_session_notice && c.reach == Reach::Unreachable)
        return ask_server(c);
    if (!c.restore_retrying || !c.client || c.session) return Effect::none();
    if (c.saved_session_notice && !c.saved_session) return read_saved_session_again(state);
    if (!c.saved_session) return Effect::none();
    c.line = ConnectionState::Line::Reconnecting;
    return start_restore(c);
}

Effect current_user_loaded(AppState& state, msg::CurrentUserLoaded m) {
    auto& c = state.connection;
    c.restore_retrying = false;
    if (m.result) {
        // A retried restore said "Reconnecting…" until now.
        c.reach = Reach::Answered;
        if (c.client) c.line = ConnectionState::Line::Connected;
        take_session(state, std::move(*m.result));
        return unlock_local_history_vault(state);
    }
    const client::Failure& failure = m.result.error();
    // The backend refused the session: it is forgotten. A ban ended it: the sign-in view says so
    // in the ban's words.
    if (refuses_token(failure)) {
        if (c.client) client::set_session_token(*c.client, std::nullopt);
        if (failure.banned) state.auth.auth_error = AuthLine{AuthCause::Said, failure.message};
        return session_file_job(state, std::nullopt);
    }
    // The backend could not be asked: the saved sign-in stays on disk and in the state, and
    // is tried again after a back-off, or at once by the sign-in view's Retry.
    if (c.client) {
        c.saved_session = client::session_token(*c.client);
        client::set_session_token(*c.client, std::nullopt);
        c.restore_retrying = c.saved_session.has_value();
    }
    c.line = ConnectionState::Line::RestoreFailed;
    state.auth.auth_error = auth_form::failure_line(failure);
    return Effect::none();
}

}  // namespace quorvane::update
