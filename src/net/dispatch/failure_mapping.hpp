#pragma once
// How a failed REST request ends a backend function. The user sees the result (an error line for
// an ErrorMessage, a failure toast for an error text) and so do the subscriptions' back-off, so
// every dispatcher names the mapping of each of its functions in one table.
#include <optional>
#include <string>
#include <string_view>

#include "net/client/client.hpp"

namespace quorvane::client {

enum class FailureMapping {
    NoRequest,           // the function sends nothing, so it never meets a failure
    Cleaned,             // a 4xx refusal becomes an ErrorMessage with the server's message; the rest stays an error
    Passed,              // the failure text becomes the call's error unchanged
    NotFoundNull,        // a 404 refusal answers Null; anything else as Cleaned
    NotFoundNullPassed,  // a 404 refusal answers Null; anything else as Passed
    Absorbed,            // the failure is dropped and the function goes on
    AnswerNull,          // the call answers Null whatever happened
    ConflictGoesOn,      // a 409 refusal is left to the function; anything else as Cleaned
    NotFoundTriesNext,   // a 404 refusal lets the function try its next path; anything else as Cleaned
};

//! The outcome a failed request ends the call with, or none when the function goes on
//! (Absorbed always, ConflictGoesOn on a 409 refusal, NotFoundTriesNext on a 404 refusal).
std::optional<Outcome> settle_failure(FailureMapping mapping, std::string failure);

//! The outcome of a call whose only request failed, for the mappings that end the call
//! (Absorbed and a 409 under ConflictGoesOn end it with the error text unchanged).
Outcome map_failure(FailureMapping mapping, std::string failure);

//! The mapping's short name, for test output.
std::string_view failure_mapping_name(FailureMapping mapping);

}  // namespace quorvane::client
