// The sign-in view's three modes (sign in, sign up, password reset) and their results.
#include "platform/host_name.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/connection.hpp"
#include "state/msg/connection.hpp"
#include "state/rules/auth_form.hpp"
#include "state/update/area.hpp"
#include "state/update/connection_handlers.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

using Network = client::Failure::Cause;

// The form's request failed on the network: the server line says it is not reached.
void note_failure(ConnectionState& c, Network network) { note_unreachable(c, network != Network::None); }
using Reach = ConnectionState::Reach;
using Call = job::Call<ConnectionTask>;

std::string trimmed(std::string_view s) { return std::string(text::trim(s)); }

// Serves both sign-in and sign-up; mode 1 is sign-up. Name and email are trimmed before the check,
// while the password is used exactly as typed.
Effect submit_credentials(AppState& state) {
    auto& f = state.auth;
    const bool sign_up = f.auth_mode == 1;
    std::string username = trimmed(f.auth_username);
    const std::string email = trimmed(f.auth_email);
    auto errors = auth_form::check_credentials(sign_up, username, f.auth_password, email);
    // All three errors are assigned even when empty, so a field corrected since the last attempt
    // loses its old message.
    f.auth_username_error = std::move(errors.username);
    f.auth_password_error = std::move(errors.password);
    f.auth_email_error = std::move(errors.email);
    if (f.auth_username_error || f.auth_password_error || f.auth_email_error) return Effect::none();

    // Set only once the checks have passed. Set any earlier, a rejected form would stay busy and
    // submit_auth_form would ignore the next attempt.
    f.auth_busy = true;
    f.auth_error.reset();
    f.auth_username = username;
    Call call = job::call(sign_up ? ConnectionTask::SignUp : ConnectionTask::SignIn, state.connection.client);
    job::with(call, "username", username);
    job::with(call, "password", f.auth_password);
    if (sign_up) {
        std::string display_name = trimmed(f.auth_display_name);
        // A display name that is empty after trimming falls back to the username: blanks typed by
        // "ada" send "ada".
        job::with(call, "displayName", display_name.empty() ? username : display_name);
        job::with(call, "email", email);
    }
    return connection_task(std::move(call));
}

// One submit action serves two steps: the first asks for a code, and once reset_request_done has
// set reset_code_sent, the next submit sends the code with the new password.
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
        // An error about the form as a whole goes to the general line, one about the password to
        // its own field; both can appear together.
        if (errors.form) f.auth_error = AuthLine{AuthCause::Said, std::move(*errors.form)};
        f.auth_password_error = std::move(errors.password);
        return Effect::none();
    }
    f.auth_busy = true;
    Call call = job::call(ConnectionTask::ResetPasswordWithCode, state.connection.client);
    job::with(call, "email", std::move(email));
    job::with(call, "code", std::move(code));
    // The confirmation is compared here and not sent.
    job::with(call, "newPassword", f.auth_password);
    return connection_task(std::move(call));
}

// On a host named "desk" this gives "linux · desk".
std::string device_label() { return "linux \u00b7 " + platform::host_name(); }

}  // namespace

Effect set_auth_mode(AuthFormState& f, std::uint8_t mode) {
    f.auth_mode = mode;
    f.auth_error.reset();
    f.auth_username_error.reset();
    f.auth_password_error.reset();
    f.auth_email_error.reset();
    // Mode 2 is the password reset. Any other mode drops the progress of a reset, so coming back
    // starts again with asking for a code; the username, password and email typed so far stay.
    if (mode != 2) {
        f.reset_code_sent = false;
        f.auth_reset_code.clear();
        f.auth_password_confirm.clear();
    }
    return Effect::none();
}

Effect submit_auth_form(AppState& state) {
    auto& f = state.auth;
    // The calls built below need the client, so without one the user is told to wait and nothing
    // is marked busy.
    if (!state.connection.client) {
        f.auth_error = AuthLine{AuthCause::StillConnecting};
        return Effect::none();
    }
    // A second submit while a request is running is ignored; the handlers of the results clear the
    // flag.
    if (f.auth_busy) return Effect::none();
    return f.auth_mode == 2 ? submit_reset(state) : submit_credentials(state);
}

// Handles the result of a sign-in request. On failure the typed credentials stay, and a network
// cause also marks the server as unreachable.
Effect signed_in(AppState& state, msg::SignedIn m) {
    auto& f = state.auth;
    f.auth_busy = false;
    if (!m.result) {
        f.auth_error = auth_form::failure_line(m.result.error());
        note_failure(state.connection, m.result.error().cause);
        return Effect::none();
    }
    api::AuthSession session = std::move(*m.result);
    state.connection.reach = Reach::Answered;
    state.connection.line = ConnectionState::Line::Connected;
    f.auth_password.clear();
    f.auth_email.clear();
    f.auth_error.reset();
    // Built while the session is still whole: it is moved into the state a few lines below.
    Effect save = session_file_job(state, session.token);
    // A restore still waiting for the backend must not replace this sign-in later.
    state.connection.saved_session.reset();
    state.connection.saved_session_notice.reset();
    state.connection.restore_retrying = false;
    // A copy is needed because the session is moved away on the next line, while the token is used
    // twice more after that.
    const std::string token = session.token;
    take_session(state, std::move(session));
    const auto& client = state.connection.client;
    state.set_toast(ToastCause::SignedIn);
    // Without a client the session is still taken and saved, but the connection, the history vault
    // and the device report are skipped.
    if (!client) return save;
    // The token is set before the connection is started, so the client already has it by then.
    client::set_session_token(*client, token);
    client::start_connection_once(client);
    Effect vault = unlock_local_history_vault(state);
    auto touch = job::session_call(ConnectionTask::TouchSession, client, token);
    job::with(touch, "deviceName", device_label());
    job::with(touch, "platform", "desktop");
    return Effect::batch({std::move(save), std::move(vault), connection_task(std::move(touch))});
}

Effect reset_request_done(AuthFormState& f, AppState& state, msg::PasswordResetRequestDone m) {
    f.auth_busy = false;
    if (m.error) {
        f.auth_error = auth_form::failure_line(*m.error);
        note_failure(state.connection, m.error->cause);
        return Effect::none();
    }
    // Moves the form to its second step; the email stays, as submit_reset checks and sends it
    // again with the code.
    f.reset_code_sent = true;
    f.auth_error.reset();
    state.set_toast(ToastCause::ResetCodeSent);
    return Effect::none();
}

Effect reset_done(AuthFormState& f, AppState& state, msg::PasswordResetDone m) {
    f.auth_busy = false;
    if (m.error) {
        f.auth_error = auth_form::failure_line(*m.error);
        note_failure(state.connection, m.error->cause);
        return Effect::none();
    }
    f.auth_password.clear();
    f.auth_password_confirm.clear();
    f.auth_reset_code.clear();
    f.reset_code_sent = false;
    // Back to plain sign-in. The reset fields are emptied above, while the username and email
    // stay, so the user goes on to sign in with the new password.
    f.auth_mode = 0;
    f.auth_error.reset();
    state.set_toast(ToastCause::PasswordReset);
    return Effect::none();
}

}  // namespace quorvane::update
