#pragma once
// Servers of the rail, a server's statistics and the server behind a custom path, with the
// small REST readers the servers dispatcher applies to raw replies.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

struct Server {
    std::string server_id;
    std::string name;
    bool is_owner = false;
    std::string invite_code;  // "" for a user who does not own the server
    std::string icon_url;
    std::string custom_slug;
    std::string description;
    std::int64_t created_at = 0;
    std::string welcome_channel_id;
    bool invites_paused = false;

    bool operator==(const Server&) const = default;
};

struct ServerStats {
    std::int64_t member_count = 0;
    std::int64_t text_channels = 0;
    std::int64_t voice_channels = 0;
    std::int64_t role_count = 0;
    std::int64_t message_count = 0;
    bool messages_capped = false;
    std::int64_t created_at = 0;
    std::string oldest_member_name;
    std::int64_t oldest_member_joined_at = 0;

    bool operator==(const ServerStats&) const = default;
};

struct ServerSummary {
    std::string server_id;
    std::string name;
    std::string icon_url;
    bool invites_paused = false;
    std::string invite_code;

    bool operator==(const ServerSummary&) const = default;
};

//! One REST server object as the app-side server object. `own_user_id` is "" when unknown.
BackendValue reshape_server(const RestValue& item, std::string_view own_user_id, std::string_view base_url);
//! The icon URL of a REST server object: the file URL of "icon_storage_key", else "".
std::string rest_server_icon_url(const RestValue& item, std::string_view base_url);
Server decode_server(const BackendObject& object);
std::optional<ServerStats> decode_server_stats(const BackendReply& reply);
//! A Null reply is no server (none); a reply that is neither Null nor an Object is an error.
std::expected<std::optional<ServerSummary>, std::string> decode_server_summary(const BackendReply& reply);

//! The items of a bare array reply, else of the reply's `key` array, else none.
std::vector<RestValue> rest_array_or_key(RestValue reply, std::string_view key);
//! The id of the entity a create or change reply describes; "" when none.
std::string json_entity_id(const RestValue& reply, std::string_view key);
//! The REST number of `key` (numeric texts parsed), 0 otherwise.
double json_number_field(const RestValue& object, std::string_view key);

}  // namespace quorvane::api
