#pragma once
// The sign-in and e-mail verification views.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "net/client/failure.hpp"

namespace quorvane {

//! Why the sign-in view's line speaks: the cause a reducer sets, never the text (made by
//! status::auth_text). The server link owns its two causes; a request's failure is the form's.
enum class AuthCause : std::uint8_t {
    Said,             // `detail`: a check of the form, or a ban's words
    Failed,           // `failure`: a request of the view or the restore that failed, in its kind's words
    SavedSignIn,      // `detail`: why the saved sign-in could not be opened
    StillConnecting,  // a submit before the backend client is there
    NetworkError,     // a request of the view that did not reach the backend
    Unreachable,      // the server link: nothing answers at the address in use
    Untrusted,        // the server link: the address answers with a certificate that does not check out
};

struct AuthLine {
    AuthLine(AuthCause c, std::string d = {}) : cause(c), detail(std::move(d)) {}
    AuthLine(AuthCause c, client::Failure f) : cause(c), failure(std::move(f)) {}
    AuthCause cause;
    std::string detail;
    client::Failure failure{};
    bool operator==(const AuthLine&) const = default;
};

//! The sign-in view: its mode, six fields, four error lines and the reset's two stages.
struct AuthFormState {
    std::uint8_t auth_mode = 0;  // 0 sign in, 1 sign up, 2 password reset
    std::string auth_username;
    std::string auth_password;  // in reset mode the new password
    std::string auth_display_name;
    std::string auth_email;
    std::string auth_password_confirm;
    std::string auth_reset_code;  // ASCII digits only, at most 6
    std::optional<AuthLine> auth_error;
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
