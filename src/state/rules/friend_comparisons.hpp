#pragma once
// What changed between two deliveries of the friend lists, for the reducer.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include "records/friend_records.hpp"
#include "records/request_records.hpp"

namespace quorvane::api {

//! The first request of `current`, in list order, whose id `previous` does not hold.
std::optional<IncomingFriendRequest> first_new_incoming_request(
    std::span<const IncomingFriendRequest> current, std::span<const IncomingFriendRequest> previous);

//! The ids of the friends who count as online at `now_ms` (`is_online`), each once.
std::unordered_set<std::string> online_friend_ids(std::span<const Friend> friends, std::int64_t now_ms);

}  // namespace quorvane::api
