#pragma once
// The friends module: the friend list (completed with presence where the backend leaves it out),
// blocks, friend requests, people search and suggestions, the friends page's counters and the
// per-friend meta.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/dispatch/frame.hpp"

namespace quorvane::dispatch_friends {

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
//! Every function of the module `friends`, in one table.
std::span<const dispatch::Row> rows();

//! How many presence look-ups of one friend list are in flight at once.
inline constexpr std::size_t presence_lookups_in_flight = 8;

//! GET /presence/<id> for every id, at most `in_flight` at a time; results matched to ids by
//! position, none where the id is empty or the request failed.
runtime::Task<std::vector<std::optional<api::RestValue>>> fetch_presences(client::ApiHandle client,
                                                                          std::vector<std::string> ids,
                                                                          std::size_t in_flight);

}  // namespace quorvane::dispatch_friends
