/*
 * Turns REST server objects into the app-side object, and app-side values into typed records.
 * reshape_server writes the camelCase keys that decode_server reads, so a key must be renamed in
 * both. The reply decoders differ on failure: decode_server_stats folds every failure into none,
 * while decode_server_summary keeps the error text. Nothing here holds state between calls.
 */
#include "records/server_records.hpp"

#include "records/value/file_url.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::api {

namespace {

bool server_rest_flag(const RestValue& object, std::string_view key) { return json_first_bool(object, {key}, false); }

double server_rest_number(const RestValue& object, std::string_view key) { return json_first_number(object, {key}); }

// A true is_owner flag settles it; otherwise owner_id decides. With owner_id "u1" and own_user_id
// "u1" the server counts as owned even when the flag is false or missing.
bool owns_server(const RestValue& item, std::string_view own_user_id) {
    if (server_rest_flag(item, "is_owner")) return true;
    const std::string owner_id = value_get_string(item, "owner_id");
    // Both ids may be empty, when the user is unknown and the object names no owner. Without the
    // first test they would compare equal and reshape_server would fill in the invite code.
    return !owner_id.empty() && owner_id == own_user_id;
}

// The pointer leads into the reply and must not outlive it. Both error kinds give null, even an
// ErrorData whose value is an Object.
const BackendObject* reply_object(const BackendReply& reply) {
    return reply.kind == BackendReply::Kind::Value ? reply.value.as_object() : nullptr;
}

}  // namespace

std::string rest_server_icon_url(const RestValue& item, std::string_view base_url) {
    const std::string key = value_get_string(item, "icon_storage_key");
    return key.empty() ? std::string() : file_url(base_url, key);
}

BackendValue reshape_server(const RestValue& item, std::string_view own_user_id, std::string_view base_url) {
    // The invite code is read only after the owner test: other members never see it.
    const bool is_owner = owns_server(item, own_user_id);
    BackendObject out;
    out["serverId"] = value_get_string(item, "id");
    out["name"] = value_get_string(item, "name");
    out["isOwner"] = is_owner;
    out["inviteCode"] = is_owner ? value_get_string(item, "invite_code") : std::string();
    out["iconUrl"] = rest_server_icon_url(item, base_url);
    out["customSlug"] = value_get_string(item, "custom_slug");
    out["description"] = value_get_string(item, "description");
    out["createdAt"] = server_rest_number(item, "created_at");
    out["welcomeChannelId"] = value_get_string(item, "welcome_channel_id");
    out["invitesPaused"] = server_rest_flag(item, "invites_paused");
    return out;
}

Server decode_server(const BackendObject& o) {
    Server s;
    s.server_id = value_text(o, "serverId");
    s.name = value_name(o, "name");
    s.is_owner = value_flag_strict(o, "isOwner", false);
    s.invite_code = value_text(o, "inviteCode");
    s.icon_url = value_text(o, "iconUrl");
    s.custom_slug = value_text(o, "customSlug");
    s.description = value_about(o, "description");
    s.created_at = value_i64(o, "createdAt");
    s.welcome_channel_id = value_text(o, "welcomeChannelId");
    s.invites_paused = value_flag_strict(o, "invitesPaused", false);
    return s;
}

std::optional<ServerStats> decode_server_stats(const BackendReply& reply) {
    const auto* o = reply_object(reply);
    if (!o) return std::nullopt;
    ServerStats s;
    s.member_count = value_i64(*o, "memberCount");
    s.text_channels = value_i64(*o, "textChannels");
    s.voice_channels = value_i64(*o, "voiceChannels");
    s.role_count = value_i64(*o, "roleCount");
    s.message_count = value_i64(*o, "messageCount");
    s.messages_capped = value_flag_strict(*o, "messagesCapped", false);
    s.created_at = value_i64(*o, "createdAt");
    s.oldest_member_name = value_name(*o, "oldestMemberName");
    s.oldest_member_joined_at = value_i64(*o, "oldestMemberJoinedAt");
    return s;
}

std::expected<std::optional<ServerSummary>, std::string> decode_server_summary(const BackendReply& reply) {
    switch (reply.kind) {
        case BackendReply::Kind::ErrorMessage:
            return std::unexpected(reply.message);
        case BackendReply::Kind::ErrorData:
            return std::unexpected(debug_string(reply.value));
        case BackendReply::Kind::Value:
            break;
    }
    // Null has to be tested before as_object, which gives no pointer for it either and would turn
    // "no server" into an error.
    if (reply.value.is_null()) return std::optional<ServerSummary>{};
    const auto* o = reply.value.as_object();
    if (!o) return std::unexpected(std::string("Unexpected server response"));
    // The braces fill the members in declaration order. Four of them are strings, so two swapped
    // texts would still compile.
    return ServerSummary{value_text(*o, "serverId"), value_name(*o, "name"), value_text(*o, "iconUrl"),
                         value_flag_strict(*o, "invitesPaused", false), value_text(*o, "inviteCode")};
}

// Taking the reply by value lets its items be moved out instead of copied. A `key` that is missing
// or holds no array gives the same empty list as an empty array.
std::vector<RestValue> rest_array_or_key(RestValue reply, std::string_view key) {
    if (reply.is_array()) return std::move(reply.get_ref<RestValue::array_t&>());
    if (reply.is_object()) {
        auto it = reply.find(key);
        if (it != reply.end() && it->is_array()) return std::move(it->get_ref<RestValue::array_t&>());
    }
    return {};
}

std::string json_entity_id(const RestValue& reply, std::string_view key) {
    if (!reply.is_object()) return {};
    auto nested = reply.find(key);
    // The nested entity wins over ids on the reply itself: with key "server", {"id": "a",
    // "server": {"id": "b"}} gives "b". An empty nested id falls through to the names below.
    if (nested != reply.end()) {
        std::string id = value_get_string(*nested, "id");
        if (!id.empty()) return id;
    }
    // The order decides when several are filled: "server_id" is taken before "conversation_id".
    for (std::string_view candidate : {"id", "server_id", "serverId", "conversation_id", "conversationId"}) {
        std::string id = value_get_string(reply, candidate);
        if (!id.empty()) return id;
    }
    return {};
}

double json_number_field(const RestValue& object, std::string_view key) { return server_rest_number(object, key); }

}  // namespace quorvane::api
