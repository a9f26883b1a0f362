// The e-mail verification view: the code sent to the address (trimmed and lower-cased, as the
// record will name it), then the code checked; one request at a time.
#include <string>
#include <utility>

#include "state/jobs/call.hpp"
#include "state/jobs/connection.hpp"
#include "state/msg/connection.hpp"
#include "state/rules/auth_form.hpp"
#include "state/update/area.hpp"
#include "state/update/connection_handlers.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

// The address a code is sent to and, once verified, the one on record: trimmed and lower-cased
// (full Unicode), so the record names the address that received the code.
std::string normalised_email(std::string_view s) { return text::to_lower(text::trim(s)); }

bool can_request_verification(const AppState& state) {
    return can_call(state) && !state.verify.verify_busy;
}

}  // namespace

Effect resend_verification(AppState& state) {
    if (!can_request_verification(state)) return Effect::none();
    auto& v = state.verify;
    std::string email = normalised_email(v.verify_email);
    if (!auth_form::plausible_email(email)) {
        v.verify_error = auth_form::invalid_email;
        return Effect::none();
    }
    v.verify_busy = true;
    v.verify_error.reset();
    auto call = job::session_call(ConnectionTask::RequestEmailVerification, state.connection.client,
                                  state.connection.session->token);
    job::with(call, "email", std::move(email));
    return Effect::task(ConnectionJob{std::move(call)});
}

Effect submit_verification_code(AppState& state) {
    if (!can_request_verification(state)) return Effect::none();
    auto& v = state.verify;
    std::string code(text::trim(v.verify_code));
    if (code.empty()) {
        v.verify_error = auth_form::enter_verification_code;
        return Effect::none();
    }
    v.verify_busy = true;
    v.verify_error.reset();
    auto call =
        job::session_call(ConnectionTask::VerifyEmailCode, state.connection.client, state.connection.session->token);
    job::with(call, "code", std::move(code));
    return Effect::task(ConnectionJob{std::move(call)});
}

Effect verification_sent(AppState& state, msg::VerificationEmailSent m) {
    auto& v = state.verify;
    v.verify_busy = false;
    if (m.error) {
        v.verify_error = std::move(*m.error);
        return Effect::none();
    }
    v.verify_code_sent = true;
    state.set_toast(ToastCause::VerificationCodeSent);
    return Effect::none();
}

Effect email_verified(AppState& state, msg::EmailVerified m) {
    auto& v = state.verify;
    v.verify_busy = false;
    if (m.error) {
        v.verify_error = std::move(*m.error);
        return Effect::none();
    }
    v.verify_code.clear();
    if (auto& session = state.connection.session) {
        session->email = normalised_email(v.verify_email);
        session->email_verified = true;
    }
    state.set_toast(ToastCause::EmailVerified);
    return Effect::none();
}

}  // namespace quorvane::update
