#pragma once
// What a dispatcher's function works with: the call (client, arguments, failure mapping), and how
// a failed REST request ends the call. Each dispatcher names one mapping per function in its
// function table, so the user's toast and the subscriptions' back-off see the same thing.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "net/api/client.hpp"
#include "net/api/failure_mapping.hpp"

namespace quorvane::client {

//! One row of a dispatcher's function table as callers and tests see it.
struct FunctionFailure {
    std::string_view module;
    std::string_view function;
    FailureMapping mapping;
};

//! One call as its function sees it. The dispatcher keeps it alive until the function ends.
struct FunctionCall {
    ApiHandle client;
    const api::BackendObject& args;
    FailureMapping mapping;

    runtime::Task<std::expected<api::RestValue, std::string>> send(Method method, std::string path,
                                                                   std::optional<api::RestValue> body = {}) const {
        return send_request(client, method, std::move(path), std::move(body));
    }
    //! The call's outcome for a failed request, by the function's mapping.
    Outcome failed(std::string error) const { return map_failure(mapping, std::move(error)); }
};

namespace detail {
inline void add_members(api::RestValue&) {}
template <class V, class... Rest>
void add_members(api::RestValue& body, const char* key, V&& value, Rest&&... rest) {
    body[key] = std::forward<V>(value);
    add_members(body, std::forward<Rest>(rest)...);
}
}  // namespace detail

//! A JSON object from key, value, key, value... Braced member lists are avoided on purpose:
//! g++ 12 miscompiles them inside coroutines.
template <class... Members>
api::RestValue json_body(Members&&... members) {
    auto body = api::RestValue::object();
    detail::add_members(body, std::forward<Members>(members)...);
    return body;
}

}  // namespace quorvane::client
