#pragma once
// Why a backend call brought no reply, as a value: callers act on the kind (a live list pauses
// while rate limited) and on the cause of a network failure; the text is for the log.
#include <cstdint>
#include <string>

namespace quorvane::client {

struct Failure {
    enum class Kind : std::uint8_t {
        Local,        // never sent: an unknown function, a missing argument, an invalid id
        Network,      // no reply: the lookup, connection, TLS, sending or reading failed
        RateLimited,  // the backend refused with 429
        Refused,      // the backend refused with another status outside 2xx
        BadReply,     // a reply came but could not be read
    };
    //! How a Network failure came about; None for every other kind.
    enum class Cause : std::uint8_t {
        None,
        NotSent,               // the request never went out (an invalid address, a certificate file that
                               // cannot be read): its own words say why
        Unreached,             // the lookup, connection, TLS handshake or sending failed
        UntrustedCertificate,  // the server's certificate did not verify
        AnswerLost,            // it went out whole and the reply was lost: the backend may have acted on it
    };
    Kind kind = Kind::Local;
    std::string text;
    //! The HTTP status of a refusal (RateLimited, Refused); 0 when no reply came.
    unsigned status = 0;
    //! The server's message of a refusal; "" otherwise.
    std::string message{};
    Cause cause = Cause::None;
    //! A 401 or 403 refusal that says the account is banned; `message` holds the ban's words.
    bool banned = false;

    bool operator==(const Failure&) const = default;
};

//! The kind of a refusal with HTTP `status`.
constexpr Failure::Kind refusal_kind(unsigned status) {
    return status == 429 ? Failure::Kind::RateLimited : Failure::Kind::Refused;
}

}  // namespace quorvane::client
