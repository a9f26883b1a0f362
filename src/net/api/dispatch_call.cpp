/*
 * Turns a failed request into the call's outcome by its mapping, and names the mappings as text.
 */
#include "net/api/dispatch_call.hpp"

#include "net/api/json_readers.hpp"

namespace quorvane::client {

Outcome map_failure(FailureMapping mapping, std::string error) {
    switch (mapping) {
        case FailureMapping::Clean: return api::rest_error_outcome(std::move(error));
        case FailureMapping::Absorbed: return api::BackendReply::ok(nullptr);
        // Local shares the error path, so a failure that does reach it is reported rather than
        // swallowed.
        case FailureMapping::PassOn:
        case FailureMapping::Local: break;
    }
    return std::unexpected(std::move(error));
}

std::string_view to_string(FailureMapping mapping) {
    switch (mapping) {
        case FailureMapping::Clean: return "Clean";
        case FailureMapping::PassOn: return "PassOn";
        case FailureMapping::Absorbed: return "Absorbed";
        case FailureMapping::Local: return "Local";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

}  // namespace quorvane::client
