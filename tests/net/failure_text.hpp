#pragma once
// Tests state most failures by the text the user is shown; the kinds have tests of their own
// (net/dispatch/transport_failure_test.cpp). The comparison lives here, never in the client,
// whose code decides by the kind.
#include <ostream>
#include <string>

#include "net/client/client.hpp"
#include "net/client/failure.hpp"

namespace quorvane::client {

inline bool operator==(const Failure& failure, const std::string& text) { return failure.text == text; }

inline std::ostream& operator<<(std::ostream& os, const Failure& failure) {
    os << "failure (kind " << static_cast<int>(failure.kind);
    if (failure.status != 0) os << ", status " << failure.status << ", message \"" << failure.message << "\"";
    return os << "): " << failure.text;
}

}  // namespace quorvane::client

namespace quorvane::testing {

using Kind = client::Failure::Kind;

//! A call that failed as `kind` with `text`.
inline client::Outcome failed(Kind kind, std::string text) {
    return std::unexpected(client::Failure{kind, std::move(text)});
}

//! A call the backend refused with `status` and `message`, worded as the client words it.
inline client::Outcome refused_with(unsigned status, std::string message) {
    std::string text = std::to_string(status) + ": " + message;
    return std::unexpected(client::Failure{client::refusal_kind(status), std::move(text), status, std::move(message)});
}

}  // namespace quorvane::testing
