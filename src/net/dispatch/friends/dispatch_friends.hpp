#pragma once
// The friends module: the friend list (completed with presence where the backend leaves it out),
// blocks, friend requests, people search and suggestions, the friends page's counters and the
// per-friend meta.
#include <cstddef>
#include <expected>
#include <optional>
#include <set>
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

//! `friends:listFriends` read again for the names and pictures of a list already held: the
//! friends of `held` are not looked up for their presence (the entries of those the backend gives
//! none come without), only the others.
runtime::Task<client::Outcome> list_friends_beside(client::ApiHandle client, std::set<std::string, std::less<>> held);

}  // namespace quorvane::dispatch_friends
