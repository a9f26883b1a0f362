#pragma once
// Why a backend call brought no reply, as a value: callers act on the kind (a live list pauses
// while rate limited) and on the cause of a network failure; the text is for the log.
#include <cstdint>
#include <string>

#include "net/http/network_cause.hpp"

namespace quorvane::client {

struct Failure {
    enum class Kind : std::uint8_t {
        Local,        // never sent: an unknown function, a missing argument, an invalid id
        Network,      // no reply: the lookup, connection, TLS, sending or reading failed
        RateLimited,  // the backend refused with 429
        Refused,      // the backend refused with another status outside 2xx
        BadReply,     // a reply came but could not be read
    };
    //! How a Network failure came about, from the HTTP layer; None for every other kind.
    using Cause = NetworkCause;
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
