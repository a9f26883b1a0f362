#include "tasks/auth_tasks.hpp"

#include "records/value/convex_parse.hpp"

namespace quorvane::tasks {

namespace {

using api::BackendValue;

// Every task here that reports an outcome cleans a failure text; the reply's own error texts
// pass as they are.
std::optional<std::string> cleaned_error(const client::Outcome& outcome) {
    return outcome_error(outcome, Cleaning::Cleaned);
}

}  // namespace

runtime::Task<StateMsg> task_auth_sign_in(client::ApiHandle client, std::string function, Args args) {
    client::Outcome outcome = co_await action(std::move(client), std::move(function), std::move(args));
    msg::SignedIn result;
    if (!outcome)
        result.result = std::unexpected(convex_parse::clean_error(outcome.error().text));
    else
        result.result = api::decode_auth_session(std::move(*outcome));
    co_return ConnectionMsg{std::move(result)};
}

runtime::Task<StateMsg> task_auth_me(client::ApiHandle client, std::string token) {
    client::Outcome outcome = co_await query(std::move(client), "auth:me", session_args(token));
    msg::CurrentUserLoaded loaded;
    if (!outcome) {
        loaded.result = std::unexpected(std::move(outcome.error().text));
    } else if (auto user = api::decode_own_user(std::move(*outcome)); !user) {
        loaded.result = std::unexpected(std::move(user.error()));
    } else {
        api::AuthSession session;
        static_cast<api::OwnUser&>(session) = std::move(*user);
        session.token = std::move(token);
        loaded.result = std::move(session);
    }
    co_return ConnectionMsg{std::move(loaded)};
}

runtime::Task<StateMsg> task_auth_sign_out(client::ApiHandle client, std::string token) {
    const client::Outcome outcome = co_await mutation(std::move(client), "auth:signOut", session_args(token));
    co_return ConnectionMsg{msg::SignedOut{cleaned_error(outcome)}};
}

runtime::Task<StateMsg> task_prefs_touch_session(client::ApiHandle client, std::string token, std::string device) {
    Args args = with(with(session_args(token), "deviceName", std::move(device)), "platform", "desktop");
    co_await mutation(std::move(client), "prefs:touchSession", std::move(args));
    co_return CallsMsg{msg::CallRequestDone{}};
}

runtime::Task<StateMsg> task_auth_request_password_reset(client::ApiHandle client, std::string email) {
    Args args = with({}, "email", std::move(email));
    const client::Outcome outcome = co_await action(std::move(client), "auth:requestPasswordReset", std::move(args));
    co_return ConnectionMsg{msg::PasswordResetRequestDone{cleaned_error(outcome)}};
}

runtime::Task<StateMsg> task_auth_reset_password_with_code(client::ApiHandle client, std::string email,
                                                           std::string code, std::string new_password) {
    Args args = with(with(with({}, "email", std::move(email)), "code", std::move(code)), "newPassword",
                     std::move(new_password));
    const client::Outcome outcome = co_await action(std::move(client), "auth:resetPasswordWithCode", std::move(args));
    co_return ConnectionMsg{msg::PasswordResetDone{cleaned_error(outcome)}};
}

runtime::Task<StateMsg> task_auth_change_password(client::ApiHandle client, std::string token,
                                                  std::string current_password, std::string new_password) {
    Args args = with(with(session_args(token), "currentPassword", std::move(current_password)), "newPassword",
                     std::move(new_password));
    const client::Outcome outcome = co_await action(std::move(client), "auth:changePassword", std::move(args));
    co_return SettingsMsg{msg::PasswordChanged{outcome_error(outcome, Cleaning::AsIs)}};
}

runtime::Task<StateMsg> task_email_request_email_verification(client::ApiHandle client, std::string token,
                                                              std::string email) {
    Args args = with(session_args(token), "email", std::move(email));
    const client::Outcome outcome =
        co_await action(std::move(client), "email:requestEmailVerification", std::move(args));
    co_return ConnectionMsg{msg::VerificationEmailSent{cleaned_error(outcome)}};
}

runtime::Task<StateMsg> task_email_verify_email_code(client::ApiHandle client, std::string token, std::string code) {
    Args args = with(session_args(token), "code", std::move(code));
    const client::Outcome outcome = co_await mutation(std::move(client), "email:verifyEmailCode", std::move(args));
    co_return ConnectionMsg{msg::EmailVerified{cleaned_error(outcome)}};
}

}  // namespace quorvane::tasks
