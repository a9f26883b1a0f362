/*
 * Compares friend lists by id, so that a new request or a friend coming online can be told from
 * what was there before. Both functions only read their input and return copies.
 */
#include "state/rules/friend_comparisons.hpp"

#include <algorithm>

#include "records/rules/presence.hpp"

namespace quorvane::api {

std::optional<IncomingFriendRequest> first_new_incoming_request(
    std::span<const IncomingFriendRequest> current, std::span<const IncomingFriendRequest> previous) {
    for (const auto& request : current) {
        const bool known = std::any_of(previous.begin(), previous.end(), [&](const IncomingFriendRequest& p) {
            return p.request_id == request.request_id;
        });
        // Against an empty `previous` every request is new, so the first of `current` is returned;
        // when all are known the result is empty.
        if (!known) return request;
    }
    return std::nullopt;
}

std::unordered_set<std::string> online_friend_ids(std::span<const Friend> friends, std::int64_t now_ms) {
    std::unordered_set<std::string> ids;
    for (const auto& f : friends)
        if (is_online(f, now_ms)) ids.insert(f.user_id);
    return ids;
}

}  // namespace quorvane::api
