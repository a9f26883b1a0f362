#include "net/dispatch/failure_mapping.hpp"

#include "records/value/json_readers.hpp"

namespace quorvane::client {

std::optional<Outcome> settle_failure(FailureMapping mapping, std::string failure) {
    switch (mapping) {
        case FailureMapping::Cleaned:
            return api::rest_error_outcome(std::move(failure));
        case FailureMapping::NoRequest:
        case FailureMapping::Passed:
            return std::unexpected(std::move(failure));
        case FailureMapping::NotFoundNull:
            if (api::error_has_status(failure, 404)) return api::BackendReply::ok(nullptr);
            return api::rest_error_outcome(std::move(failure));
        case FailureMapping::NotFoundNullPassed:
            if (api::error_has_status(failure, 404)) return api::BackendReply::ok(nullptr);
            return std::unexpected(std::move(failure));
        case FailureMapping::Absorbed:
            return std::nullopt;
        case FailureMapping::AnswerNull:
            return api::BackendReply::ok(nullptr);
        case FailureMapping::ConflictGoesOn:
            if (api::error_has_status(failure, 409)) return std::nullopt;
            return api::rest_error_outcome(std::move(failure));
        case FailureMapping::NotFoundTriesNext:
            if (api::error_has_status(failure, 404)) return std::nullopt;
            return api::rest_error_outcome(std::move(failure));
    }
    return std::unexpected(std::move(failure));
}

Outcome map_failure(FailureMapping mapping, std::string failure) {
    auto settled = settle_failure(mapping, failure);
    return settled ? std::move(*settled) : Outcome(std::unexpected(std::move(failure)));
}

std::string_view failure_mapping_name(FailureMapping mapping) {
    switch (mapping) {
        case FailureMapping::NoRequest: return "NoRequest";
        case FailureMapping::Cleaned: return "Cleaned";
        case FailureMapping::Passed: return "Passed";
        case FailureMapping::NotFoundNull: return "NotFoundNull";
        case FailureMapping::NotFoundNullPassed: return "NotFoundNullPassed";
        case FailureMapping::Absorbed: return "Absorbed";
        case FailureMapping::AnswerNull: return "AnswerNull";
        case FailureMapping::ConflictGoesOn: return "ConflictGoesOn";
        case FailureMapping::NotFoundTriesNext: return "NotFoundTriesNext";
    }
    return "?";
}

}  // namespace quorvane::client
