#pragma once
// How a request that brought no reply came about, as the HTTP layer knows it where it happens: a
// request that never went out, a server out of reach, a certificate that did not verify, an
// answer lost after the request went out whole, or one longer than the client reads. The
// client's `Failure` carries it on.
#include <cstdint>

namespace quorvane::client {

enum class NetworkCause : std::uint8_t {
    None,
    NotSent,               // the request never went out (an invalid address, a certificate file that
                           // cannot be read): its own words say why
    Unreached,             // the lookup, connection, TLS handshake or sending failed
    UntrustedCertificate,  // the server's certificate did not verify
    AnswerLost,            // it went out whole and the reply was lost: the backend may have acted on it
    TooLarge,              // it went out whole and the reply was longer than the client reads
};

}  // namespace quorvane::client
