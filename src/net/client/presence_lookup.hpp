#pragma once
// One user's presence record, looked up while a list reply lacks it. Callers look up many users
// at once through the batch forms below, which keep a bounded number of requests in flight: a
// large list must not open hundreds of connections. Neither lookup ever fails: no answer means
// no presence known.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/client/client.hpp"

namespace quorvane::client {

//! How many presence look-ups of one list are in flight at once.
inline constexpr std::size_t presence_lookups_in_flight = 8;

//! The reply of GET /presence/<id>, whatever its shape; none for an empty id or a failed request.
runtime::Task<std::optional<api::RestValue>> fetch_presence(ApiHandle client, std::string user_id);

struct LastSeen {
    std::string user_id;  // handed back so that many lookups can be matched to their users
    std::int64_t last_seen_at = 0;  // milliseconds since the Unix epoch; 0 when unknown
    bool operator==(const LastSeen&) const = default;
};

//! The last-seen time of GET /presence/<id> (`last_seen_at`, or `lastSeenAt` only when that key
//! is absent), truncated and saturated to 64 bits; 0 for anything else.
runtime::Task<LastSeen> fetch_last_seen(ApiHandle client, std::string user_id);

//! fetch_presence for every id, at most `in_flight` at a time; results matched to ids by position.
runtime::Task<std::vector<std::optional<api::RestValue>>> fetch_presences(
    ApiHandle client, std::vector<std::string> ids, std::size_t in_flight = presence_lookups_in_flight);

//! fetch_last_seen for every id, at most `in_flight` at a time; results matched to ids by position.
runtime::Task<std::vector<LastSeen>> fetch_last_seen_of(ApiHandle client, std::vector<std::string> ids,
                                                        std::size_t in_flight = presence_lookups_in_flight);

}  // namespace quorvane::client
