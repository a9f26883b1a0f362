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

#include "net/client/presence_lookup.hpp"
#include "net/dispatch/frame.hpp"

namespace quorvane::dispatch_friends {

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
//! Every function of the module `friends`, in one table.
std::span<const dispatch::Row> rows();

//! How many presence look-ups of one friend list are in flight at once.
inline constexpr std::size_t presence_lookups_in_flight = client::presence_lookups_in_flight;

}  // namespace quorvane::dispatch_friends
