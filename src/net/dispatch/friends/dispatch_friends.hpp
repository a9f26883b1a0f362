#pragma once
// The friends module: the friend list (completed with presence where the backend leaves it out),
// blocks, friend requests, people search and suggestions, the friends page's counters and the
// per-friend meta. Its function table names every function's failure mapping.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/dispatch/dispatchers.hpp"
#include "net/dispatch/failure_mapping.hpp"

namespace quorvane::dispatch_friends {

struct FunctionRow;

//! One call in progress: what a function's handler works with.
struct Call {
    client::ApiHandle client;
    api::BackendObject args;
    const FunctionRow* row = nullptr;
};

using Handler = runtime::Task<client::Outcome> (*)(Call& call);

struct FunctionRow {
    std::string_view function;
    client::FailureMapping first;  // the first request (the only one of most functions)
    client::FailureMapping later;  // every request after the first
    Handler handler;
};

//! Every function of the module `friends`, in one table.
std::span<const FunctionRow> function_table();

//! How many presence look-ups of one friend list are in flight at once.
inline constexpr std::size_t presence_lookups_in_flight = 8;

//! GET /presence/<id> for every id, at most `in_flight` at a time; results matched to ids by
//! position, none where the id is empty or the request failed.
runtime::Task<std::vector<std::optional<api::RestValue>>> fetch_presences(client::ApiHandle client,
                                                                          std::vector<std::string> ids,
                                                                          std::size_t in_flight);

}  // namespace quorvane::dispatch_friends
