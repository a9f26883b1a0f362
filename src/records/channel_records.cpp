/*
 * Converts channels, categories and roles in two steps: the reshape functions turn a REST item
 * into a backend object, and the decode functions turn such an object into a plain struct. The
 * keys one half writes are the keys the other half reads, so a renamed key must change in both.
 * Numbers are written as doubles and narrowed again when decoded. Lookup by id works on the REST
 * items, not on the reshaped objects.
 */
#include "records/channel_records.hpp"


#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::api {

namespace {

bool rest_flag(const RestValue& object, std::string_view key) { return json_first_bool(object, {key}, false); }

double rest_number(const RestValue& object, std::string_view key) { return json_first_number(object, {key}); }

// Takes either number kind, so a position stored as 3 or as 3.0 gives 3.0; a missing key or
// another kind gives none and leaves the default to the caller.
std::optional<double> numeric(const BackendObject& o, std::string_view key) {
    const auto* v = value_field(o, key);
    if (!v) return std::nullopt;
    if (const auto* i = v->as_int64()) return static_cast<double>(*i);
    if (const auto* d = v->as_float64()) return *d;
    return std::nullopt;
}

// Positions pass through a double (exact up to 2^53), then truncate and saturate.
std::int64_t read_position(const BackendObject& o) {
    const auto d = numeric(o, "position");
    // No usable number means position 0; 2.9 becomes 2.
    return d ? saturating_i64(*d) : 0;
}

// A missing key means the backend did not restrict sending.
bool read_can_send(const BackendObject& o) {
    const auto* v = value_field(o, "canSend");
    if (!v) return true;
    const bool* b = v->as_bool();
    // A key that is present but holds no bool denies sending, unlike a missing key: the string
    // "yes" gives false.
    return b && *b;
}

}  // namespace

BackendValue reshape_channel(const RestValue& item, bool can_send, PermissionFlags permissions) {
    std::string type = value_get_string(item, "channel_type");
    BackendObject out;
    out["conversationId"] = value_get_string(item, "id");
    out["name"] = value_get_string(item, "name");
    out["channelType"] = type.empty() ? std::string("text") : std::move(type);
    // This count and the muted flag below are constants, whatever the REST item says about them.
    out["mentionCount"] = 0.0;
    out["categoryId"] = value_get_string(item, "category_id");
    out["position"] = rest_number(item, "position");
    out["isAnnouncement"] = rest_flag(item, "is_announcement");
    out["isSystem"] = rest_flag(item, "is_system");
    out["muted"] = false;
    out["canSend"] = can_send;
    out["permissions"] = static_cast<double>(permissions);
    return out;
}

BackendValue reshape_category(const RestValue& item) {
    BackendObject out;
    out["categoryId"] = value_get_string(item, "id");
    out["name"] = value_get_string(item, "name");
    out["position"] = rest_number(item, "position");
    return out;
}

BackendValue reshape_role(const RestValue& item) {
    // Stands in when the item is not an object or has no "permissions", so role_flags_from_rest is
    // called either way and alone decides what absent bits mean.
    static const RestValue missing;
    const RestValue* bits = &missing;
    if (item.is_object()) {
        auto it = item.find("permissions");
        if (it != item.end()) bits = &*it;
    }
    BackendObject out;
    out["roleId"] = value_get_string(item, "id");
    out["name"] = value_get_string(item, "name");
    out["color"] = value_get_string(item, "color");
    out["position"] = rest_number(item, "position");
    out["permissions"] = static_cast<double>(role_flags_from_rest(*bits));
    return out;
}

Channel decode_channel(const BackendObject& o) {
    Channel c;
    c.conversation_id = value_text(o, "conversationId");
    c.name = value_name(o, "name");
    c.channel_type = value_text(o, "channelType");
    // Repeats the default of reshape_channel, so an object with an empty type still decodes as a
    // text channel.
    if (c.channel_type.empty()) c.channel_type = "text";
    c.mention_count = value_count(o, "mentionCount");
    c.category_id = value_text(o, "categoryId");
    c.position = read_position(o);
    c.is_announcement = value_flag_strict(o, "isAnnouncement", false);
    c.is_system = value_flag_strict(o, "isSystem", false);
    c.muted = value_flag_strict(o, "muted", false);
    c.can_send = read_can_send(o);
    c.permissions = value_count(o, "permissions");
    return c;
}

Category decode_category(const BackendObject& o) {
    return {value_text(o, "categoryId"), value_name(o, "name"), value_i64(o, "position")};
}

Role decode_role(const BackendObject& o) {
    // Filled by position: name and color are both strings, so swapping those fields in Role would
    // still compile and mix them up.
    return {value_text(o, "roleId"), value_name(o, "name"), value_text(o, "color"), read_position(o),
            value_count(o, "permissions")};
}

// The pointer leads into `items` and lasts only as long as that storage; null when nothing
// matches.
const RestValue* find_by_id(std::span<const RestValue> items, std::string_view id) {
    const auto index = position_of_id(items, id);
    return index ? &items[*index] : nullptr;
}

std::optional<std::size_t> position_of_id(std::span<const RestValue> items, std::string_view id) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (value_get_string(items[i], "id") == id) return i;
    return std::nullopt;
}

}  // namespace quorvane::api
