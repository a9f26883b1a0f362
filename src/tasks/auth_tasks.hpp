#pragma once
// The account tasks of the sign-in road: sign-in and sign-up, the restore through "auth:me",
// sign-out, the device announcement, the password reset and the e-mail verification. One call
// each, one result message each.
#include <string>

#include "runtime/asio.hpp"
#include "state/msg/state_msg.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

//! "auth:signIn" or "auth:signUp" with the reducer's argument object; `SignedIn` with the
//! session or the cleaned error.
runtime::Task<StateMsg> task_auth_sign_in(client::ApiHandle client, std::string function, Args args);
//! "auth:me"; `CurrentUserLoaded` with the own user under `token`, or the error as the call
//! gave it (the reducer tells a refused token from an unreachable backend by it).
runtime::Task<StateMsg> task_auth_me(client::ApiHandle client, std::string token);
//! "auth:signOut"; `SignedOut` with the cleaned error when the backend did not end the session.
runtime::Task<StateMsg> task_auth_sign_out(client::ApiHandle client, std::string token);
//! "prefs:touchSession" with the device label and the platform "desktop"; `CallRequestDone`
//! without an error whatever the call gives: the announcement never bothers the user.
runtime::Task<StateMsg> task_prefs_touch_session(client::ApiHandle client, std::string token, std::string device);
//! "auth:requestPasswordReset"; `PasswordResetRequestDone`.
runtime::Task<StateMsg> task_auth_request_password_reset(client::ApiHandle client, std::string email);
//! "auth:resetPasswordWithCode"; `PasswordResetDone`.
runtime::Task<StateMsg> task_auth_reset_password_with_code(client::ApiHandle client, std::string email,
                                                           std::string code, std::string new_password);
//! "auth:changePassword" with both passwords as typed; `PasswordChanged` with the failure text
//! as it came (the reducer cleans it).
runtime::Task<StateMsg> task_auth_change_password(client::ApiHandle client, std::string token,
                                                  std::string current_password, std::string new_password);
//! "email:requestEmailVerification" for the address typed on the verification view;
//! `VerificationEmailSent`.
runtime::Task<StateMsg> task_email_request_email_verification(client::ApiHandle client, std::string token,
                                                              std::string email);
//! "email:verifyEmailCode"; `EmailVerified`.
runtime::Task<StateMsg> task_email_verify_email_code(client::ApiHandle client, std::string token, std::string code);

}  // namespace quorvane::tasks
