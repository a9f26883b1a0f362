#pragma once
// The sign-in and e-mail verification views.
#include <cstdint>
#include <optional>
#include <string>

namespace quorvane {

//! The sign-in view: its mode, six fields, four error lines and the reset's two stages.
struct AuthFormState {
    std::uint8_t auth_mode = 0;  // 0 sign in, 1 sign up, 2 password reset
    std::string auth_username;
    std::string auth_password;  // in reset mode the new password
    std::string auth_display_name;
    std::string auth_email;
    std::string auth_password_confirm;
    std::string auth_reset_code;  // ASCII digits only, at most 6
    std::optional<std::string> auth_error;
    std::optional<std::string> auth_username_error;
    std::optional<std::string> auth_password_error;
    std::optional<std::string> auth_email_error;
    bool auth_busy = false;        // a sign-in, sign-up or reset request is in flight
    bool reset_code_sent = false;  // reset mode asks for the code and the new password
};

//! The e-mail verification view: the e-mail stage, then the code stage.
struct VerifyState {
    std::string verify_email;
    std::string verify_code;
    std::optional<std::string> verify_error;
    bool verify_busy = false;
    bool verify_code_sent = false;
};

}  // namespace quorvane
