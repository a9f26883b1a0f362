#include "net/client/presence_lookup.hpp"

#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::client {

runtime::Task<std::optional<api::RestValue>> fetch_presence(ApiHandle client, std::string user_id) {
    if (user_id.empty()) co_return std::nullopt;
    auto reply = co_await send_request(std::move(client), Method::Get, "/presence/" + path_segment(user_id));
    if (!reply) co_return std::nullopt;
    co_return std::move(*reply);
}

runtime::Task<LastSeen> fetch_last_seen(ApiHandle client, std::string user_id) {
    if (user_id.empty()) co_return LastSeen{std::move(user_id), 0};
    auto reply = co_await send_request(std::move(client), Method::Get, "/presence/" + path_segment(user_id));
    if (!reply) co_return LastSeen{std::move(user_id), 0};
    const api::RestValue* member = api::rest_member(*reply, "last_seen_at");
    if (!member) member = api::rest_member(*reply, "lastSeenAt");
    const std::int64_t at = member && member->is_number() ? api::saturating_i64(member->get<double>()) : 0;
    co_return LastSeen{std::move(user_id), at};
}

}  // namespace quorvane::client
