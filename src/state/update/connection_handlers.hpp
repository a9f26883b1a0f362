#pragma once
// The connection area's handlers that compile apart from its reducer: the e-mail verification
// view (email_verification.cpp).
#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/msg/connection.hpp"

namespace quorvane::update {

Effect resend_verification(AppState& state);
Effect submit_verification_code(AppState& state);
Effect verification_sent(AppState& state, msg::VerificationEmailSent m);
Effect email_verified(AppState& state, msg::EmailVerified m);

}  // namespace quorvane::update
