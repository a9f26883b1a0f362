/*
 * Checks what was typed into the sign-in, sign-up and reset forms and sorts failed requests into
 * lines for the view. The checks return error structs in which an absent field means no complaint,
 * and the caller sends the form only when none is set. Lengths of names and passwords are counted
 * in characters, not bytes. Nothing here keeps state.
 */
#include "state/rules/auth_form.hpp"

#include <algorithm>

#include "util/text.hpp"

namespace quorvane::auth_form {

namespace {

bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool plausible_email(std::string_view email) {
    return !email.empty() && email.find('@') != std::string_view::npos && email.find('.') != std::string_view::npos;
}

CredentialErrors check_credentials(bool sign_up, std::string_view username, std::string_view password,
                                   std::string_view email) {
    CredentialErrors e;
    if (username.empty()) e.username = enter_username;
    // An empty password ends the check here, with the username's error already set if that was
    // empty as well, so both can show together.
    if (password.empty()) {
        e.password = enter_password;
        return e;
    }
    // A sign-in stops at the empty-field checks; the length and character rules below apply to new
    // accounts only.
    if (e.username || !sign_up) return e;
    // Any byte outside ASCII belongs to a character outside the allowed set.
    if (text::scalar_count(username) < 3)
        e.username = username_too_short;
    else if (!std::all_of(username.begin(), username.end(), is_name_character))
        e.username = username_characters;
    else if (text::scalar_count(password) < 6)
        e.password = password_too_short;
    else if (!plausible_email(email))
        e.email = invalid_email;
    return e;
}

ResetErrors check_new_password(std::string_view code, std::string_view password, std::string_view confirm) {
    ResetErrors e;
    // The size is in bytes, which equals characters here because each byte must also be an ASCII
    // digit: "12345" and "12a456" both fail.
    if (code.size() != 6 || !std::all_of(code.begin(), code.end(), is_digit))
        e.form = enter_reset_code;
    else if (text::scalar_count(password) < 6)
        e.password = password_too_short;
    else if (password != confirm)
        e.password = passwords_differ;
    return e;
}

std::string digits_only(std::string_view text, std::size_t limit) {
    std::string out;
    for (char c : text) {
        // Tested before each character, so a limit of 0 gives an empty text. With a limit of 6,
        // "12 34-567" becomes "123456".
        if (out.size() == limit) break;
        if (is_digit(c)) out.push_back(c);
    }
    return out;
}

bool offers_retry(bool has_client, bool retry_wanted, const std::optional<AuthLine>& line) {
    // Without an error line there is nothing to retry, even while the client is missing.
    if (!line) return false;
    return !has_client || retry_wanted || line->cause == AuthCause::NetworkError;
}

AuthLine failure_line(const client::Failure& failure) {
    using Network = client::Failure::Cause;
    switch (failure.cause) {
        case Network::UntrustedCertificate: return AuthLine{AuthCause::Untrusted};
        case Network::Unreached:
        case Network::AnswerLost:
        case Network::TooLarge: return AuthLine{AuthCause::NetworkError};
        case Network::NotSent:
        case Network::None: break;
    }
    // Only this line carries the failure along, since its words are made from it later. The two
    // causes returned above have fixed meanings and need no detail.
    return AuthLine{AuthCause::Failed, failure};
}

}  // namespace quorvane::auth_form
