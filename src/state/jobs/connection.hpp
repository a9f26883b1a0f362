#pragma once
// Task requests of the connection and sign-in area: making the backend client, and the single
// calls of the sign-in road.
#include <cstdint>
#include <string>
#include <variant>

#include "state/area_variant.hpp"
#include "state/jobs/call.hpp"

namespace quorvane {

//! The single-call tasks of the sign-in road (`job::Call`, read in src/tasks/auth_tasks.cpp).
enum class ConnectionTask : std::uint8_t {
    SignIn,                    // "auth:signIn"; `SignedIn`
    SignUp,                    // "auth:signUp"; `SignedIn`
    LoadCurrentUser,           // "auth:me" for the saved token, handed back as `value`; `CurrentUserLoaded`
    SignOut,                   // "auth:signOut"; `SignedOut`
    TouchSession,              // "prefs:touchSession": announces this device; `CallRequestDone`, never an error
    RequestPasswordReset,      // "auth:requestPasswordReset"; `PasswordResetRequestDone`
    ResetPasswordWithCode,     // "auth:resetPasswordWithCode"; `PasswordResetDone`
    RequestEmailVerification,  // "email:requestEmailVerification"; `VerificationEmailSent`
    VerifyEmailCode,           // "email:verifyEmailCode"; `EmailVerified`
};

namespace job {
//! Make the shared backend client for `api_url` (trailing "/" removed); ends with
//! `ServerConnected`.
struct Connect { std::string api_url; };
//! One request that any backend answers, whatever its status; ends with `ServerAnswered`.
struct AskServer { client::ApiHandle client; };
}  // namespace job

using ConnectionJobVariant = std::variant<job::Connect, job::Call<ConnectionTask>, job::AskServer>;
//! Its copies, moves and destruction are compiled once, in jobs/connection.cpp.
using ConnectionJob = AreaVariant<ConnectionJobVariant>;

}  // namespace quorvane
