#pragma once
// The friends module: the friend list (completed with presence where the backend leaves it out),
// blocks, friend requests, people search and suggestions, the friends page's counters and the
// per-friend meta.
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/dispatch/frame.hpp"
#include "records/people_records.hpp"

namespace quorvane::dispatch_friends {

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
//! Every function of the module `friends`, in one table.
std::span<const dispatch::Row> rows();

//! The friend suggestions as records, in reply order: `friends:suggestPeople` without the values
//! in between, its reply read as it streams in.
runtime::Task<std::expected<std::vector<api::FriendSuggestion>, client::RestFailure>> fetch_suggestions(
    client::ApiHandle client);

}  // namespace quorvane::dispatch_friends
