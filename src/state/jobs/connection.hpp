#pragma once
// Task requests of the connection and sign-in area. Each owns its captures: a reference to the
// backend client, the token current at the start, and its own texts.
#include <string>
#include <variant>

#include "net/client/api_handle.hpp"
#include "records/value/backend_value.hpp"

namespace quorvane {

namespace job {
//! Make the shared backend client for `api_url` (trailing "/" removed); ends with
//! `ServerConnected`.
struct Connect { std::string api_url; };
//! "auth:signIn" or "auth:signUp" with the argument object the reducer built; ends with
//! `SignedIn`.
struct SignIn {
    client::ApiHandle client;
    std::string function;
    api::BackendObject args;
};
//! "auth:me" for the saved token; ends with `CurrentUserLoaded`.
struct LoadCurrentUser { client::ApiHandle client; std::string token; };
//! "auth:signOut"; ends with `SignedOut`.
struct SignOut { client::ApiHandle client; std::string token; };
//! "prefs:touchSession": announces this device; ends with `CallRequestDone`, never an error.
struct TouchSession {
    client::ApiHandle client;
    std::string token;
    std::string device_label;
};
//! "auth:requestPasswordReset"; ends with `PasswordResetRequestDone`.
struct RequestPasswordReset { client::ApiHandle client; std::string email; };
//! "auth:resetPasswordWithCode"; ends with `PasswordResetDone`.
struct ResetPasswordWithCode {
    client::ApiHandle client;
    std::string email;
    std::string code;
    std::string new_password;
};
//! "email:requestEmailVerification"; ends with `VerificationEmailSent`.
struct RequestEmailVerification { client::ApiHandle client; std::string token; std::string email; };
//! "email:verifyEmailCode"; ends with `EmailVerified`.
struct VerifyEmailCode { client::ApiHandle client; std::string token; std::string code; };
}  // namespace job

using ConnectionJob = std::variant<job::Connect, job::SignIn, job::LoadCurrentUser, job::SignOut, job::TouchSession,
                                   job::RequestPasswordReset, job::ResetPasswordWithCode,
                                   job::RequestEmailVerification, job::VerifyEmailCode>;

}  // namespace quorvane
