#pragma once
// The connection area's handlers, by concept: the server link (server_link.cpp), the saved
// sign-in (saved_sign_in.cpp), the sign-in view (sign_in_form.cpp), the session's end
// (sign_out.cpp) and the e-mail verification view (email_verification.cpp). connection.cpp
// hands each message to its handler.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/jobs/connection.hpp"
#include "state/msg/connection.hpp"

namespace quorvane::update {


inline Effect connection_task(ConnectionJob job) { return Effect::task(std::move(job)); }

// The server link.
Effect ask_server(const ConnectionState& c);
Effect server_connected(AppState& state, msg::ServerConnected m);
Effect server_answered(AppState& state, msg::ServerAnswered m);
//! A request of the sign-in view that did not reach the backend: its line is not "Connected".
void note_unreachable(ConnectionState& c, bool unreachable);
Effect retry_connection(AppState& state);
Effect link_changed(AppState& state, msg::LinkChanged m);

// The saved sign-in and the session taken.
//! Writes "session.txt" with the token, or removes it.
Effect session_file_job(const AppState& state, std::optional<std::string> token);
void take_session(AppState& state, api::AuthSession session);
Effect start_restore(ConnectionState& c);
Effect read_saved_session_again(const AppState& state);
Effect saved_session_loaded(AppState& state, msg::SavedSessionLoaded m);
Effect retry_restore(AppState& state);
Effect current_user_loaded(AppState& state, msg::CurrentUserLoaded m);

// The sign-in view.
Effect set_auth_mode(AuthFormState& f, std::uint8_t mode);
Effect submit_auth_form(AppState& state);
Effect signed_in(AppState& state, msg::SignedIn m);
Effect reset_request_done(AuthFormState& f, AppState& state, msg::PasswordResetRequestDone m);
Effect reset_done(AuthFormState& f, AppState& state, msg::PasswordResetDone m);

// The session's end.
Effect session_refused(AppState& state, msg::SessionRefused m);
Effect sign_out(AppState& state);
Effect signed_out(AppState& state, msg::SignedOut m);

// The e-mail verification view.
Effect resend_verification(AppState& state);
Effect submit_verification_code(AppState& state);
Effect verification_sent(AppState& state, msg::VerificationEmailSent m);
Effect email_verified(AppState& state, msg::EmailVerified m);

}  // namespace quorvane::update
