#pragma once
// What a user reads of a failed call, decided by its kind and cause, never by its text: a request
// that did not reach the backend, or whose answer was lost, reads as the network line; a refused
// certificate as the certificate line; any other failure in its own words (a request that never
// went out says why: an invalid address, a certificate file that cannot be read).
#include <optional>
#include <string>
#include <string_view>

#include "net/client/failure.hpp"
#include "records/value/convex_parse.hpp"

namespace quorvane::client {

//! The fixed line of a failure of the network, or none when its own words are the ones to read.
inline std::optional<std::string_view> network_line(const Failure& failure) {
    switch (failure.cause) {
        case Failure::Cause::Unreached:
        case Failure::Cause::AnswerLost:
        case Failure::Cause::TooLarge: return convex_parse::network_error;
        case Failure::Cause::UntrustedCertificate: return convex_parse::certificate_untrusted;
        case Failure::Cause::None:
        case Failure::Cause::NotSent: break;
    }
    return std::nullopt;
}

//! The failure's line: the fixed one of its cause, else its text as it came.
inline std::string failure_words(const Failure& failure) {
    if (const auto line = network_line(failure)) return std::string(*line);
    return failure.text;
}

}  // namespace quorvane::client
