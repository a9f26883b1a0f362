#pragma once
// What a dispatcher's function works with: the call (client, arguments, failure mapping), and how
// a failed REST request ends the call. Each dispatcher names one mapping per function in its
// function table, so the user's toast and the subscriptions' back-off see the same thing.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/client/client.hpp"
#include "net/dispatch/dispatch_frame.hpp"
#include "net/dispatch/failure_mapping.hpp"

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

//! One row of a dispatcher table of this shape: the function, its failure mapping, its handler.
using FunctionHandler = runtime::Task<Outcome> (*)(const FunctionCall&);
struct FunctionRow {
    std::string_view module;
    std::string_view function;
    FailureMapping mapping;
    FunctionHandler handler;
};

//! The table's rows as tests see them.
template <class Table>
std::vector<FunctionFailure> failure_rows(const Table& table) {
    std::vector<FunctionFailure> out;
    for (const auto& row : table) out.push_back({row.module, row.function, row.mapping});
    return out;
}

//! Runs the row of `module:function`, or answers unknown_function when the table has none.
template <class Table>
runtime::Task<Outcome> dispatch_by_table(const Table& table, ApiHandle client, std::string module,
                                         std::string function, api::BackendObject args) {
    const FunctionRow* row = nullptr;
    for (const auto& r : table)
        if (r.module == module && r.function == function) row = &r;
    if (!row) co_return unknown_function(module, function);
    const FunctionCall call{std::move(client), args, row->mapping};
    auto outcome = co_await row->handler(call);
    co_return outcome;
}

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
