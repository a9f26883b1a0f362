#include "state/failure_lines.hpp"

#include <array>

#include "records/value/convex_parse.hpp"
#include "util/text.hpp"

namespace quorvane::status {

namespace {

using Kind = client::Failure::Kind;
using Cause = client::Failure::Cause;
namespace words = convex_parse;

constexpr std::array<std::string_view, 5> fixed_details{
    words::network_error, words::certificate_untrusted, words::unreadable_reply, words::server_unavailable,
    words::something_wrong,
};

// The backend's message, unless it says nothing a person can read: an empty body, a page of
// markup, or a failure status's bare name.
std::string refusal_words(const client::Failure& failure) {
    const std::string_view message = text::trim(failure.message);
    const bool server_side = failure.status >= 500;
    // An empty body reaches the message as the client's "request failed".
    const bool says_nothing = message.empty() || text::ascii_lower(message) == "request failed" ||
                              (server_side && words::names_a_failure_status(message));
    if (server_side && (says_nothing || words::is_markup(message))) return std::string(words::server_unavailable);
    if (words::is_markup(message)) return std::string(words::unreadable_reply);
    if (says_nothing) return std::string(words::something_wrong);
    return std::string(message);
}

// The words the client wrote itself (an invalid address, a missing argument), never parser output.
std::string own_words(const client::Failure& failure) {
    if (text::trim(failure.text).empty()) return std::string(words::something_wrong);
    return words::readable_error(failure.text);
}

std::string network_words(const client::Failure& failure) {
    switch (failure.cause) {
        case Cause::Unreached:
        case Cause::AnswerLost:
        case Cause::TooLarge: return std::string(words::network_error);
        case Cause::UntrustedCertificate: return std::string(words::certificate_untrusted);
        case Cause::NotSent:
        case Cause::None: break;
    }
    return own_words(failure);
}

}  // namespace

std::string failure_detail(const client::Failure& failure) {
    switch (failure.kind) {
        case Kind::Network: return network_words(failure);
        case Kind::RateLimited:
        case Kind::Refused: return refusal_words(failure);
        case Kind::BadReply: return std::string(words::unreadable_reply);
        case Kind::Local: break;
    }
    return own_words(failure);
}

std::string framed(std::string_view pattern, const client::Failure& failure) {
    constexpr std::string_view placeholder = "{detail}";
    std::string out(pattern);
    if (const auto at = out.find(placeholder); at != std::string::npos)
        out.replace(at, placeholder.size(), failure_detail(failure));
    return out;
}

std::span<const std::string_view> failure_catalogue() { return fixed_details; }

}  // namespace quorvane::status
