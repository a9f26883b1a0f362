/*
 * Runs the account calls of signing in and out and turns each outcome into a result message. A
 * table indexed by the task's value gives the backend function and the reader of its reply.
 * Sign-in, sign-up and the session restore all end in an AuthSession; the other readers pass on at
 * most an error, and the device announcement not even that.
 */
#include "tasks/auth_tasks.hpp"

#include <array>

namespace quorvane::tasks {

namespace {

// Every task here that reports an outcome cleans a failure text; the reply's own error texts
// pass as they are.
std::optional<std::string> cleaned_error(const client::Outcome& outcome) {
    return outcome_error(outcome, Cleaning::Cleaned);
}

}  // namespace

namespace {

using ConnectionCall = job::Call<ConnectionTask>;
using O = client::Outcome;

StateMsg connection(auto m) { return ConnectionMsg{std::move(m)}; }

// Serves sign-in and sign-up alike, since both replies decode to a session. The failure check
// comes first because decoding dereferences the outcome. A reply that does not decode becomes a
// BadReply with the decoder's text.
StateMsg signed_in(const ConnectionCall&, O o) {
    msg::SignedIn result;
    if (auto failure = failure_in(o)) {
        result.result = std::unexpected(std::move(*failure));
    } else if (auto session = api::decode_auth_session(std::move(*o)); !session) {
        result.result = std::unexpected(client::Failure{client::Failure::Kind::BadReply, std::move(session.error())});
    } else {
        result.result = std::move(*session);
    }
    return connection(std::move(result));
}

StateMsg me_loaded(const ConnectionCall& c, O o) {
    msg::CurrentUserLoaded loaded;
    if (!o) {
        // The call's own error is handed on unchanged, so its kind is still there for the receiver
        // to decide by.
        loaded.result = std::unexpected(std::move(o.error()));
    } else if (auto user = api::decode_own_user(std::move(*o)); !user) {
        loaded.result = std::unexpected(client::Failure{client::Failure::Kind::BadReply, std::move(user.error())});
    } else {
        api::AuthSession session;
        // The reply is decoded as the user part only. It fills the session's OwnUser base, and the
        // token comes from the value the call was made with, not from the reply.
        static_cast<api::OwnUser&>(session) = std::move(*user);
        session.token = c.value;
        loaded.result = std::move(session);
    }
    return connection(std::move(loaded));
}

// Rows stand in the order of the enumerators, as run_connection_call picks them by position.
// TouchSession's reader ignores the outcome and answers with a CallsMsg, so a failed announcement
// looks the same as a successful one.
constexpr auto connection_rows = std::to_array<CallRow<ConnectionTask>>({
    {ConnectionTask::SignIn, "auth:signIn", signed_in},
    {ConnectionTask::SignUp, "auth:signUp", signed_in},
    {ConnectionTask::LoadCurrentUser, "auth:me", me_loaded},
    {ConnectionTask::SignOut, "auth:signOut",
     [](const ConnectionCall&, O o) { return connection(msg::SignedOut{cleaned_error(o)}); }},
    {ConnectionTask::TouchSession, "prefs:touchSession",
     [](const ConnectionCall&, O) -> StateMsg { return CallsMsg{msg::CallRequestDone{}}; }},
    {ConnectionTask::RequestPasswordReset, "auth:requestPasswordReset",
     [](const ConnectionCall&, O o) { return connection(msg::PasswordResetRequestDone{failure_in(o)}); }},
    {ConnectionTask::ResetPasswordWithCode, "auth:resetPasswordWithCode",
     [](const ConnectionCall&, O o) { return connection(msg::PasswordResetDone{failure_in(o)}); }},
    {ConnectionTask::RequestEmailVerification, "email:requestEmailVerification",
     [](const ConnectionCall&, O o) { return connection(msg::VerificationEmailSent{cleaned_error(o)}); }},
    {ConnectionTask::VerifyEmailCode, "email:verifyEmailCode",
     [](const ConnectionCall&, O o) { return connection(msg::EmailVerified{cleaned_error(o)}); }},
});
// Stops the build when the rows are out of order. A task added after the last one has to be named
// here as well.
static_assert(rows_in_order(connection_rows, ConnectionTask::VerifyEmailCode));

}  // namespace

runtime::Task<StateMsg> run_connection_call(job::Call<ConnectionTask> call) {
    // The row must be picked before the move below, which takes the call and its task with it. The
    // table has static lifetime, so the reference outlasts the coroutine.
    const auto& row = connection_rows[static_cast<std::size_t>(call.task)];
    return run_call(std::move(call), row);
}

}  // namespace quorvane::tasks
