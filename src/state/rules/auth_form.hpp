#pragma once
// The sign-in view's checks and fixed texts, as pure functions of the fields, so the reducer
// and the tests read the same rules.
#include <optional>
#include <string>
#include <string_view>

#include "net/client/failure.hpp"
#include "state/areas/auth.hpp"

namespace quorvane::auth_form {

inline constexpr std::string_view enter_username = "Enter a username";
inline constexpr std::string_view enter_password = "Enter a password";
inline constexpr std::string_view username_too_short = "Username must be at least 3 characters";
inline constexpr std::string_view username_characters = "Username can only use letters, numbers, _ and -";
inline constexpr std::string_view password_too_short = "Password must be at least 6 characters";
inline constexpr std::string_view invalid_email = "Enter a valid email address";
inline constexpr std::string_view enter_reset_code = "Enter the 6-digit code from your email";
inline constexpr std::string_view passwords_differ = "Passwords don't match";
inline constexpr std::string_view enter_verification_code = "Enter the code from your email";

//! The field errors of a sign-in or sign-up; all absent when the form may be sent.
struct CredentialErrors {
    std::optional<std::string> username;
    std::optional<std::string> password;
    std::optional<std::string> email;
    bool any() const { return username || password || email; }
};

//! `username` and `email` trimmed, `password` as typed. Empty fields first (both reported);
//! then, for sign-up only, the first failing rule of: name length, name characters, password
//! length, e-mail.
CredentialErrors check_credentials(bool sign_up, std::string_view username, std::string_view password,
                                   std::string_view email);

//! Not empty, with an "@" and a "." somewhere (the text is trimmed by the caller).
bool plausible_email(std::string_view email);

//! The reset's second stage: the code must be 6 digits, the new password at least 6 characters
//! and equal to its repetition. Gives the failing field's error: the code's goes to the form
//! line, the passwords' under the password field.
struct ResetErrors {
    std::optional<std::string> form;
    std::optional<std::string> password;
    bool any() const { return form || password; }
};
ResetErrors check_new_password(std::string_view code, std::string_view password, std::string_view confirm);

//! The ASCII digits of `text`, the first `limit` of them.
std::string digits_only(std::string_view text, std::size_t limit);

//! Whether the form's error is a connection failure, which Retry answers by connecting again or
//! asking again: no backend client yet, a restore or a backend that could not be reached
//! (`retry_wanted`), or a request that failed on the network. A refusal of what was entered is none.
bool offers_retry(bool has_client, bool retry_wanted, const std::optional<AuthLine>& line);

//! The line of a request of the sign-in view or of the restore that failed: by how it failed on
//! the network the certificate line or the network line, else the failure itself (its words made
//! by status::auth_text from its kind).
AuthLine failure_line(const client::Failure& failure);

}  // namespace quorvane::auth_form
