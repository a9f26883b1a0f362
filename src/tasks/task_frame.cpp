/*
 * Builds argument objects, hands calls to the backend router and sorts their outcomes. A task
 * typically starts from session_args, adds keys by nesting `with`, awaits one of the entry points,
 * and reads the outcome as an object, a text or just a possible failure.
 */
#include "tasks/task_frame.hpp"

#include "net/client/outcome_failure.hpp"
#include "net/dispatch/router.hpp"

namespace quorvane::tasks {

std::optional<client::Failure> failure_in(const client::Outcome& outcome) { return client::outcome_failure(outcome); }

std::expected<api::BackendObject, client::Failure> object_in(client::Outcome outcome) {
    // The failure is ruled out first, since the outcome may be dereferenced only when it holds a
    // value.
    if (auto failure = failure_in(outcome)) return std::unexpected(std::move(*failure));
    if (auto* object = outcome->value.as_object()) return std::move(*object);
    return std::unexpected(client::Failure{client::Failure::Kind::BadReply, "not an object"});
}

std::expected<std::string, client::Failure> text_in(client::Outcome outcome) {
    if (auto failure = failure_in(outcome)) return std::unexpected(std::move(*failure));
    if (const auto* text = outcome->value.as_string()) return *text;
    return std::unexpected(client::Failure{client::Failure::Kind::BadReply, "not a text"});
}

Args session_args(std::string_view token) {
    Args args;
    args.emplace("sessionToken", api::BackendValue(std::string(token)));
    return args;
}

// Takes and returns the object by value, so calls can be nested; a key given twice keeps the last
// value.
Args with(Args args, const char* key, api::BackendValue value) {
    args.insert_or_assign(key, std::move(value));
    return args;
}

// One entry point under three names: each task keeps the kind of function it calls.
runtime::Task<client::Outcome> query(client::ApiHandle client, std::string name, Args args) {
    return client::call_backend({std::move(name), std::move(args), std::move(client)});
}

// Not a coroutine itself: it passes on query's task, which the caller must await.
runtime::Task<client::Outcome> mutation(client::ApiHandle client, std::string name, Args args) {
    return query(std::move(client), std::move(name), std::move(args));
}

runtime::Task<client::Outcome> action(client::ApiHandle client, std::string name, Args args) {
    return query(std::move(client), std::move(name), std::move(args));
}

}  // namespace quorvane::tasks
