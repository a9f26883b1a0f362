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

}  // namespace quorvane::dispatch_friends
