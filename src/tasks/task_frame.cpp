#include "tasks/task_frame.hpp"

#include "net/client/failure_words.hpp"
#include "net/dispatch/router.hpp"
#include "records/value/reply_text.hpp"
#include "records/value/convex_parse.hpp"

namespace quorvane::tasks {

// A failure of the network reads as its cause's line whatever its text, and a request that never
// went out says why in its own words; even a text shown as it came never shows parser output or
// markup.
std::string failure_text(const client::Failure& failure, Cleaning cleaning) {
    if (const auto line = client::network_line(failure)) return std::string(*line);
    const std::string& raw = failure.text;
    if (failure.cause == client::Failure::Cause::NotSent) return convex_parse::readable_error(raw);
    return cleaning == Cleaning::Cleaned ? convex_parse::clean_error(raw) : convex_parse::readable_error(raw);
}

std::string cleaned_failure(const client::Failure& failure) { return failure_text(failure, Cleaning::Cleaned); }

std::optional<client::Failure> failure_in(const client::Outcome& outcome) {
    if (!outcome) return outcome.error();
    auto words = api::api_error_text(*outcome);
    if (!words) return std::nullopt;
    const unsigned status = outcome->refused_status;
    if (status == 0) return client::Failure{client::Failure::Kind::Local, std::move(*words)};
    return client::Failure{client::refusal_kind(status), *words, status, *words};
}

std::expected<api::BackendObject, client::Failure> object_in(client::Outcome outcome) {
    if (auto failure = failure_in(outcome)) return std::unexpected(std::move(*failure));
    if (auto* object = outcome->value.as_object()) return std::move(*object);
    return std::unexpected(client::Failure{client::Failure::Kind::BadReply, "not an object"});
}

Args session_args(std::string_view token) {
    Args args;
    args.emplace("sessionToken", api::BackendValue(std::string(token)));
    return args;
}

Args with(Args args, const char* key, api::BackendValue value) {
    args.insert_or_assign(key, std::move(value));
    return args;
}

// One entry point under three names: each task keeps the kind of function it calls.
runtime::Task<client::Outcome> query(client::ApiHandle client, std::string name, Args args) {
    return client::call_backend({std::move(name), std::move(args), std::move(client)});
}

runtime::Task<client::Outcome> mutation(client::ApiHandle client, std::string name, Args args) {
    return query(std::move(client), std::move(name), std::move(args));
}

runtime::Task<client::Outcome> action(client::ApiHandle client, std::string name, Args args) {
    return query(std::move(client), std::move(name), std::move(args));
}

std::optional<std::string> outcome_error(const client::Outcome& outcome, Cleaning cleaning) {
    if (!outcome) return failure_text(outcome.error(), cleaning);
    return api::api_error_text(*outcome);
}

std::optional<std::string> as_is(const client::Outcome& outcome) { return outcome_error(outcome, Cleaning::AsIs); }

std::optional<std::string> cleaned(const client::Outcome& outcome) {
    return outcome_error(outcome, Cleaning::Cleaned);
}

std::expected<std::string, std::string> outcome_text(client::Outcome outcome, Cleaning cleaning) {
    if (!outcome) return std::unexpected(failure_text(outcome.error(), cleaning));
    return api::api_reply_text(std::move(*outcome));
}

}  // namespace quorvane::tasks
