#pragma once
// One user's presence record, looked up while a list reply lacks it. Callers run many lookups at
// once, one per listed user; neither lookup ever fails: no answer means no presence known.
#include <cstdint>
#include <optional>
#include <string>

#include "net/client/client.hpp"

namespace quorvane::client {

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

}  // namespace quorvane::client
