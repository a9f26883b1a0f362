#pragma once
// Connection and sign-in: the backend client coming up, the sign-in view with its three modes
// (sign in, sign up, password reset), the restore of a saved sign-in, e-mail verification and
// sign-out.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "net/client/api_handle.hpp"
#include "net/client/failure.hpp"
#include "records/user_records.hpp"
#include "state/area_variant.hpp"

namespace quorvane {

namespace msg {
//! The connect task made the shared backend client.
struct ServerConnected { client::ApiHandle client; };
//! The own public key's publication ended: `published` when the backend took it. The outcome is
//! not shown.
struct PublicKeyPublished {
    bool published = false;
};

//! The sign-in view's mode switch: 0 sign in, 1 sign up, 2 password reset.
struct SetAuthMode { std::uint8_t mode = 0; };
// The sign-in view's six fields, each with the text as the user left it.
struct AuthInput1Changed { std::string text; };  // user name
struct AuthInput2Changed { std::string text; };  // password (the new one in reset mode)
struct AuthInput3Changed { std::string text; };  // display name
struct AuthInput4Changed { std::string text; };  // e-mail
struct AuthInput5Changed { std::string text; };  // the new password repeated
struct AuthInput6Changed { std::string text; };  // the e-mailed reset code
struct SubmitAuthForm {};
//! Sign-in or sign-up: the session, or why not (a session that could not be read is a BadReply).
struct SignedIn { std::expected<api::AuthSession, client::Failure> result; };
//! The restore of the saved sign-in: the session (the saved token and the own user), or the
//! call's failure (an own user that could not be read is a BadReply).
struct CurrentUserLoaded { std::expected<api::AuthSession, client::Failure> result; };
// The two steps of the password reset: none on success, else why not.
struct PasswordResetRequestDone { std::optional<client::Failure> error; };
struct PasswordResetDone { std::optional<client::Failure> error; };

// The e-mail verification view.
struct VerifyInput1Changed { std::string text; };  // e-mail
struct VerifyInput2Changed { std::string text; };  // code
struct ResendVerificationEmail {};
struct VerificationEmailSent { std::optional<client::Failure> error; };
struct SubmitVerificationCode {};
struct EmailVerified { std::optional<client::Failure> error; };
//! Back to the e-mail stage ("Change email").
struct VerifyViewAction {};

//! The sign-in view's Retry.
struct SignInViewAction {};
//! The back-off of a restore that could not reach the backend has run out: try it again.
struct RetryRestore {};
//! The signed-in session's realtime socket closed (false) or opened again (true).
struct LinkChanged { bool open = false; };
//! A reply refused the session `token`; `reason` is the backend's words for it (a ban), if any.
struct SessionRefused {
    std::string token;
    std::string reason;
};
struct SignOut {};
//! The backend was told that the session ends: none, or why it could not be.
struct SignedOut { std::optional<client::Failure> error; };
//! The token of "session.txt" read at start, or none; `notice` says why a file that is there
//! could not be opened (its key cannot be had now).
struct SavedSessionLoaded {
    std::optional<std::string> token;
    std::optional<std::string> notice;
};
//! The backend answered a request of the client (none), or could not be reached (the
//! failure: its cause, and its text for the log).
struct ServerAnswered { std::optional<client::Failure> error; };
}  // namespace msg

using ConnectionMsgVariant =
           std::variant<msg::ServerConnected, msg::PublicKeyPublished, msg::SetAuthMode, msg::AuthInput1Changed,
                        msg::AuthInput2Changed, msg::AuthInput3Changed, msg::AuthInput4Changed, msg::AuthInput5Changed,
                        msg::AuthInput6Changed, msg::SubmitAuthForm, msg::SignedIn, msg::CurrentUserLoaded,
                        msg::PasswordResetRequestDone, msg::PasswordResetDone, msg::VerifyInput1Changed,
                        msg::VerifyInput2Changed, msg::ResendVerificationEmail, msg::VerificationEmailSent,
                        msg::SubmitVerificationCode, msg::EmailVerified, msg::VerifyViewAction, msg::SignInViewAction,
                        msg::SignOut, msg::SignedOut, msg::RetryRestore, msg::LinkChanged, msg::SessionRefused,
                        msg::SavedSessionLoaded, msg::ServerAnswered>;
using ConnectionMsg = AreaVariant<ConnectionMsgVariant>;

}  // namespace quorvane
