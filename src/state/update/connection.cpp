// Connection and sign-in: the backend client coming up, the restore of a saved sign-in, the
// sign-in view's three modes and sign-out. E-mail verification is email_verification.cpp.
#include "platform/host_name.hpp"
#include "records/value/ban_refusal.hpp"
#include "records/value/convex_parse.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/connection.hpp"
#include "state/jobs/crypto.hpp"
#include "state/msg/connection.hpp"
#include "state/msg/links.hpp"
#include "state/rules/auth_form.hpp"
#include "state/update/area.hpp"
#include "state/update/connection_handlers.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

using convex_parse::clean_error;
using Reach = ConnectionState::Reach;

constexpr std::string_view connected_status = "Connected to server";
constexpr std::string_view unreachable_status = "Cannot reach the server";

// The sign-in view's line while the backend cannot be reached: the address tried, and where it
// is set when the built-in one is in use.
std::string unreachable_line(const ConnectionState& c) {
    std::string line = "Cannot reach the server at " + c.api_url;
    if (c.address_hint) return line + ". " + *c.address_hint;
    return line + " \u2014 check that it is running and try again";
}

Effect ask_server(const ConnectionState& c) { return Effect::task(ConnectionJob{job::AskServer{c.client}}); }

Effect connection_task(ConnectionJob job) { return Effect::task(std::move(job)); }

using Call = job::Call<ConnectionTask>;

std::string trimmed(std::string_view s) { return std::string(text::trim(s)); }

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

Effect session_file_job(const AppState& state, std::optional<std::string> token) {
    return Effect::task(CryptoJob{job::SaveSession{state.local, std::move(token)}});
}

Effect server_connected(AppState& state, msg::ServerConnected m) {
    auto& c = state.connection;
    // Connected only once the backend answers: the client alone has reached nothing yet.
    c.status = "Connecting to server...";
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

Effect read_saved_session_again(const AppState& state) {
    return Effect::task(CryptoJob{job::LoadSavedSession{state.local}});
}

// The line that said why the saved sign-in could not be opened goes with its cause.
void forget_saved_session_notice(AppState& state) {
    auto& c = state.connection;
    if (auto notice = std::exchange(c.saved_session_notice, std::nullopt); notice && state.auth.auth_error == notice)
        state.auth.auth_error.reset();
    c.restore_retrying = c.restore_retrying && c.saved_session.has_value();
}

// What the backend's answer, or its silence, makes true on the sign-in view. A session is its
// own proof that the backend answers.
Effect server_answered(AppState& state, msg::ServerAnswered m) {
    auto& c = state.connection;
    auto& error = state.auth.auth_error;
    if (!m.error) {
        c.reach = Reach::Answered;
        // A saved sign-in waiting for its key is no trouble of the server's: the line says it answers.
        if ((!c.restore_retrying || c.saved_session_notice) && !c.link_lost) c.status = connected_status;
        // The lines that said it could not be reached are stale now.
        if (error == unreachable_line(c) || error == convex_parse::network_error) error.reset();
        return Effect::none();
    }
    if (c.session) return Effect::none();
    c.reach = Reach::Unreachable;
    if (c.restore_retrying) return Effect::none();
    c.status = unreachable_status;
    // A certificate that does not check out is said as such: the address answers, untrusted.
    const bool untrusted = clean_error(*m.error) == convex_parse::certificate_untrusted;
    if (!state.auth.auth_busy && (!error || *error == convex_parse::network_error))
        error = untrusted ? std::string(convex_parse::certificate_untrusted) : unreachable_line(c);
    return Effect::none();
}

// A request of the sign-in view that did not reach the backend: its line is not "Connected".
void note_unreachable(ConnectionState& c, const std::string& error) {
    if (error != convex_parse::network_error || c.session) return;
    c.reach = Reach::Unreachable;
    c.status = unreachable_status;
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
        if (c.saved_session_notice != m.notice) state.auth.auth_error = *m.notice;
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

// The sign-in view's Retry reconnects without a client; with one, it retries a restore that
// could not reach the backend.
Effect retry_connection(AppState& state) {
    auto& c = state.connection;
    // A saved sign-in whose key could not be had is read again.
    if (c.saved_session_notice && !c.session) {
        Effect again = read_saved_session_again(state);
        if (c.client) return again;
        c.status = "Reconnecting\u2026";
        return Effect::batch({std::move(again), connection_task(job::Connect{c.api_url})});
    }
    if (c.client && !c.saved_session && c.reach != Reach::Unreachable) {
        c.status = "Already connected";
        return Effect::none();
    }
    c.status = "Reconnecting\u2026";
    state.auth.auth_error.reset();
    if (c.client && c.saved_session) return start_restore(c);
    if (c.client) return ask_server(c);
    return connection_task(job::Connect{c.api_url});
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
    c.status = "Reconnecting\u2026";
    return start_restore(c);
}

// The lines that tell of a failed action, which the connection's return makes stale.
void clear_failure_lines(AppState& state) {
    state.conversations.chat_line.reset();
    state.conversations.group_error.reset();
    state.servers.server_error.reset();
}

// Only a socket that was open and closed counts as lost: the first opening after a sign-in is
// no return.
Effect link_changed(AppState& state, msg::LinkChanged m) {
    auto& c = state.connection;
    if (!c.session) return Effect::none();
    if (!m.open) {
        c.link_lost = true;
        c.status = "Reconnecting\u2026";
        return Effect::none();
    }
    if (!c.link_lost) return Effect::none();
    c.link_lost = false;
    c.status = "Connected to server";
    clear_failure_lines(state);
    return Effect::none();
}

// The backend forgot the session or a ban ended it: every action would fail, so the user signs in
// again, told why. A refusal of an older session's token changes nothing.
Effect session_refused(AppState& state, msg::SessionRefused m) {
    auto& c = state.connection;
    if (!c.session || c.session->token != m.token) return Effect::none();
    Effect forget = session_file_job(state, std::nullopt);
    if (c.client) client::set_session_token(*c.client, std::nullopt);
    state.reset_for_sign_out();
    c.status = "Connected to server";
    state.auth.auth_error = m.reason.empty() ? std::string(convex_parse::session_expired) : std::move(m.reason);
    return forget;
}

Effect set_auth_mode(AuthFormState& f, std::uint8_t mode) {
    f.auth_mode = mode;
    f.auth_error.reset();
    f.auth_username_error.reset();
    f.auth_password_error.reset();
    f.auth_email_error.reset();
    if (mode != 2) {
        f.reset_code_sent = false;
        f.auth_reset_code.clear();
        f.auth_password_confirm.clear();
    }
    return Effect::none();
}

Effect submit_credentials(AppState& state) {
    auto& f = state.auth;
    const bool sign_up = f.auth_mode == 1;
    std::string username = trimmed(f.auth_username);
    const std::string email = trimmed(f.auth_email);
    auto errors = auth_form::check_credentials(sign_up, username, f.auth_password, email);
    f.auth_username_error = std::move(errors.username);
    f.auth_password_error = std::move(errors.password);
    f.auth_email_error = std::move(errors.email);
    if (f.auth_username_error || f.auth_password_error || f.auth_email_error) return Effect::none();

    f.auth_busy = true;
    f.auth_error.reset();
    f.auth_username = username;
    Call call = job::call(sign_up ? ConnectionTask::SignUp : ConnectionTask::SignIn, state.connection.client);
    job::with(call, "username", username);
    job::with(call, "password", f.auth_password);
    if (sign_up) {
        std::string display_name = trimmed(f.auth_display_name);
        job::with(call, "displayName", display_name.empty() ? username : display_name);
        job::with(call, "email", email);
    }
    return connection_task(std::move(call));
}

Effect submit_reset(AppState& state) {
    auto& f = state.auth;
    std::string email = trimmed(f.auth_email);
    f.auth_email_error.reset();
    f.auth_password_error.reset();
    f.auth_error.reset();
    if (!auth_form::plausible_email(email)) {
        f.auth_email_error = auth_form::invalid_email;
        return Effect::none();
    }
    if (!f.reset_code_sent) {
        f.auth_busy = true;
        Call call = job::call(ConnectionTask::RequestPasswordReset, state.connection.client);
        job::with(call, "email", std::move(email));
        return connection_task(std::move(call));
    }
    std::string code = trimmed(f.auth_reset_code);
    auto errors = auth_form::check_new_password(code, f.auth_password, f.auth_password_confirm);
    if (errors.any()) {
        f.auth_error = std::move(errors.form);
        f.auth_password_error = std::move(errors.password);
        return Effect::none();
    }
    f.auth_busy = true;
    Call call = job::call(ConnectionTask::ResetPasswordWithCode, state.connection.client);
    job::with(call, "email", std::move(email));
    job::with(call, "code", std::move(code));
    job::with(call, "newPassword", f.auth_password);
    return connection_task(std::move(call));
}

Effect submit_auth_form(AppState& state) {
    auto& f = state.auth;
    if (!state.connection.client) {
        f.auth_error = auth_form::still_connecting;
        return Effect::none();
    }
    if (f.auth_busy) return Effect::none();
    return f.auth_mode == 2 ? submit_reset(state) : submit_credentials(state);
}

// Shared by a sign-in and a restore: the verification view opens at its code stage when the
// account has an address to send the code to.
void take_session(AppState& state, api::AuthSession session) {
    state.verify.verify_email = session.email;
    state.verify.verify_code_sent = !session.email.empty();
    state.connection.session = std::move(session);
}

std::string device_label() { return "linux \u00b7 " + platform::host_name(); }

Effect signed_in(AppState& state, msg::SignedIn m) {
    auto& f = state.auth;
    f.auth_busy = false;
    if (!m.result) {
        f.auth_error = clean_error(m.result.error());
        note_unreachable(state.connection, *f.auth_error);
        return Effect::none();
    }
    api::AuthSession session = std::move(*m.result);
    state.connection.reach = Reach::Answered;
    state.connection.status = connected_status;
    f.auth_password.clear();
    f.auth_email.clear();
    f.auth_error.reset();
    Effect save = session_file_job(state, session.token);
    // A restore still waiting for the backend must not replace this sign-in later.
    state.connection.saved_session.reset();
    state.connection.saved_session_notice.reset();
    state.connection.restore_retrying = false;
    const std::string token = session.token;
    take_session(state, std::move(session));
    const auto& client = state.connection.client;
    state.set_toast("Signed in");
    if (!client) return save;
    client::set_session_token(*client, token);
    client::start_connection_once(client);
    Effect vault = unlock_local_history_vault(state);
    auto touch = job::session_call(ConnectionTask::TouchSession, client, token);
    job::with(touch, "deviceName", device_label());
    job::with(touch, "platform", "desktop");
    return Effect::batch({std::move(save), std::move(vault), connection_task(std::move(touch))});
}

Effect current_user_loaded(AppState& state, msg::CurrentUserLoaded m) {
    auto& c = state.connection;
    c.restore_retrying = false;
    if (m.result) {
        // A retried restore said "Reconnecting…" until now.
        c.reach = Reach::Answered;
        if (c.client) c.status = connected_status;
        take_session(state, std::move(*m.result));
        return unlock_local_history_vault(state);
    }
    const std::string& error = m.result.error();
    // A ban ended the saved session: it is forgotten, and the sign-in view says why.
    const auto ban = error.find(api::account_banned);
    if (ban != std::string::npos || auth_form::refuses_session(error)) {
        if (c.client) client::set_session_token(*c.client, std::nullopt);
        if (ban != std::string::npos) state.auth.auth_error = error.substr(ban);
        return session_file_job(state, std::nullopt);
    }
    // The backend could not be asked: the saved sign-in stays on disk and in the state, and
    // is tried again after a back-off, or at once by the sign-in view's Retry.
    if (c.client) {
        c.saved_session = client::session_token(*c.client);
        client::set_session_token(*c.client, std::nullopt);
        c.restore_retrying = c.saved_session.has_value();
    }
    c.status = "Could not restore your sign-in \u2014 press Retry";
    state.auth.auth_error = clean_error(error);
    return Effect::none();
}

Effect reset_request_done(AuthFormState& f, AppState& state, msg::PasswordResetRequestDone m) {
    f.auth_busy = false;
    if (m.error) {
        f.auth_error = clean_error(*m.error);
        note_unreachable(state.connection, *f.auth_error);
        return Effect::none();
    }
    f.reset_code_sent = true;
    f.auth_error.reset();
    state.set_toast("If that email is registered, a code is on its way");
    return Effect::none();
}

Effect reset_done(AuthFormState& f, AppState& state, msg::PasswordResetDone m) {
    f.auth_busy = false;
    if (m.error) {
        f.auth_error = clean_error(*m.error);
        note_unreachable(state.connection, *f.auth_error);
        return Effect::none();
    }
    f.auth_password.clear();
    f.auth_password_confirm.clear();
    f.auth_reset_code.clear();
    f.reset_code_sent = false;
    f.auth_mode = 0;
    f.auth_error.reset();
    state.set_toast("Password updated \u2014 sign in with the new one");
    return Effect::none();
}

// --- sign-out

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
    if (m.error) state.set_toast("Signed out here, but the server could not end the session: " + *m.error, true);
    return Effect::none();
}

}  // namespace

Effect reduce_connection(AppState& state, ConnectionMsg msg) {
    struct ConnectionHandlers {
        AppState& s;
        AuthFormState& f = s.auth;
        VerifyState& v = s.verify;
        Effect operator()(msg::ServerConnected& m) { return server_connected(s, std::move(m)); }
        // The result of a fire-and-forget call whose outcome the client does not show.
        Effect operator()(msg::PublicKeyPublished&) { return Effect::none(); }
        Effect operator()(msg::SetAuthMode& m) { return set_auth_mode(f, m.mode); }
        Effect operator()(msg::AuthInput1Changed& m) {
            f.auth_username = std::string(text::trim_start(m.text));
            f.auth_error.reset();
            f.auth_username_error.reset();
            return Effect::none();
        }
        Effect operator()(msg::AuthInput2Changed& m) {
            f.auth_password = std::move(m.text);
            f.auth_error.reset();
            f.auth_password_error.reset();
            return Effect::none();
        }
        Effect operator()(msg::AuthInput3Changed& m) {
            f.auth_display_name = std::move(m.text);
            return Effect::none();
        }
        Effect operator()(msg::AuthInput4Changed& m) {
            f.auth_email = std::move(m.text);
            f.auth_error.reset();
            f.auth_email_error.reset();
            return Effect::none();
        }
        Effect operator()(msg::AuthInput5Changed& m) {
            f.auth_password_confirm = std::move(m.text);
            f.auth_error.reset();
            f.auth_password_error.reset();
            return Effect::none();
        }
        Effect operator()(msg::AuthInput6Changed& m) {
            f.auth_reset_code = auth_form::digits_only(m.text, 6);
            f.auth_error.reset();
            return Effect::none();
        }
        Effect operator()(msg::SubmitAuthForm&) { return submit_auth_form(s); }
        Effect operator()(msg::SignedIn& m) { return signed_in(s, std::move(m)); }
        Effect operator()(msg::CurrentUserLoaded& m) { return current_user_loaded(s, std::move(m)); }
        Effect operator()(msg::PasswordResetRequestDone& m) { return reset_request_done(f, s, std::move(m)); }
        Effect operator()(msg::PasswordResetDone& m) { return reset_done(f, s, std::move(m)); }
        Effect operator()(msg::VerifyInput1Changed& m) {
            v.verify_email = std::move(m.text);
            v.verify_error.reset();
            return Effect::none();
        }
        Effect operator()(msg::VerifyInput2Changed& m) {
            v.verify_code = std::move(m.text);
            v.verify_error.reset();
            return Effect::none();
        }
        Effect operator()(msg::ResendVerificationEmail&) { return resend_verification(s); }
        Effect operator()(msg::VerificationEmailSent& m) { return verification_sent(s, std::move(m)); }
        Effect operator()(msg::SubmitVerificationCode&) { return submit_verification_code(s); }
        Effect operator()(msg::EmailVerified& m) { return email_verified(s, std::move(m)); }
        Effect operator()(msg::VerifyViewAction&) {
            v.verify_code_sent = false;
            v.verify_code.clear();
            v.verify_error.reset();
            return Effect::none();
        }
        Effect operator()(msg::SignInViewAction&) { return retry_connection(s); }
        Effect operator()(msg::SignOut&) { return sign_out(s); }
        Effect operator()(msg::SignedOut& m) { return signed_out(s, std::move(m)); }
        Effect operator()(msg::RetryRestore&) { return retry_restore(s); }
        Effect operator()(msg::LinkChanged& m) { return link_changed(s, m); }
        Effect operator()(msg::SessionRefused& m) { return session_refused(s, std::move(m)); }
        Effect operator()(msg::SavedSessionLoaded& m) { return saved_session_loaded(s, std::move(m)); }
        Effect operator()(msg::ServerAnswered& m) { return server_answered(s, std::move(m)); }
    };
    return std::visit(ConnectionHandlers{state}, msg);
}

}  // namespace quorvane::update
