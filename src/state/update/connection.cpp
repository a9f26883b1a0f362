// The connection area's reducer: it hands each message to the concept that holds it (the server
// link, the saved sign-in, the sign-in view, the session's end, e-mail verification).
#include "state/conversation_opening.hpp"
#include "state/conversation_ops.hpp"
#include "state/msg/connection.hpp"
#include "state/rules/auth_form.hpp"
#include "state/update/area.hpp"
#include "state/update/connection_handlers.hpp"
#include "util/text.hpp"

namespace quorvane::update {

Effect reduce_connection(AppState& state, ConnectionMsg msg) {
    struct ConnectionHandlers {
        AppState& s;
        AuthFormState& f = s.auth;
        VerifyState& v = s.verify;
        Effect operator()(msg::ServerConnected& m) { return server_connected(s, std::move(m)); }
        // The outcome is not shown; from now on the account's key on the backend is this one's.
        // An open group that waits for its key, its last ask over, asks again now: its first key
        // can be sealed for this device at last, and the backend need not tell of a key published.
        // One the backend took goes into the record beside the key, with when its call went out.
        Effect operator()(msg::PublicKeyPublished& m) {
            s.crypto.key_published = true;
            Effect noted = Effect::none();
            if (const auto& at = s.crypto.key_sent_at; m.published && at)
                noted = note_own_key(s, crypto::KeyNote{crypto::KeyNote::Kind::Published, *at});
            const auto& line = s.conversations.chat_line;
            if (line && line->cause == ChatCause::WaitingForKey) return Effect::batch({std::move(noted), group_key_effect(s)});
            s.crypto.ask_key_again = true;
            return noted;
        }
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
