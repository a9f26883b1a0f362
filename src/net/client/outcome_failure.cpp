#include "net/client/outcome_failure.hpp"

#include "records/value/reply_text.hpp"

namespace quorvane::client {

std::optional<Failure> outcome_failure(const Outcome& outcome) {
    if (!outcome) return outcome.error();
    auto words = api::api_error_text(*outcome);
    if (!words) return std::nullopt;
    const unsigned status = outcome->refused_status;
    if (status == 0) return Failure{Failure::Kind::Local, std::move(*words)};
    return Failure{refusal_kind(status), *words, status, *words};
}

}  // namespace quorvane::client
