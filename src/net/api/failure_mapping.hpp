#pragma once
// How a failed REST request ends a backend call. Each dispatcher names one mapping per function
// in its function table, so the user's toast and the subscriptions' back-off see the same thing.
#include <string>
#include <string_view>

#include "net/api/client.hpp"

namespace quorvane::client {

enum class FailureMapping {
    Clean,     // a 4xx refusal becomes an ErrorMessage with the server's words; others stay errors
    PassOn,    // the failure text is the call's error, unchanged
    Absorbed,  // the call answers Null whatever happened
    Local,     // answered without any request: nothing can fail
};

//! The outcome of a call whose request failed with `error`.
Outcome map_failure(FailureMapping mapping, std::string error);

std::string_view to_string(FailureMapping mapping);

}  // namespace quorvane::client
