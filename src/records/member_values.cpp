/*
 * Turns Member records into camelCase backend objects and back, so the key names written in
 * member_value and read in decode_member have to agree. A single REST entry goes through
 * read_member_entry and member_records before member_value gives it its final shape. Role chips
 * travel as a nested array of objects, which decode_role_chips reads one at a time.
 */
#include "records/member_values.hpp"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "records/member_entry.hpp"
#include "records/member_records.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::api {

BackendValue member_value(const Member& m) {
    BackendArray chips;
    chips.reserve(m.roles.size());
    for (const auto& chip : m.roles)
        chips.emplace_back(BackendObject{{"roleId", chip.role_id}, {"name", chip.name}, {"color", chip.color}});
    BackendObject out;
    out["userId"] = m.user_id;
    out["displayName"] = m.display_name;
    out["username"] = m.username;
    out["avatarColor"] = m.avatar_color;
    out["avatarImageUrl"] = m.avatar_image_url;
    out["isOwner"] = m.is_owner;
    out["isBot"] = m.is_bot;
    out["platformRole"] = m.platform_role;
    // Goes out as a double, which holds whole numbers exactly up to 2^53; decode_member reads it
    // back with value_i64.
    out["lastSeenAt"] = static_cast<double>(m.last_seen_at);
    out["roles"] = std::move(chips);
    return out;
}

BackendValue reshape_member(const RestValue& entry, std::string_view owner_id, std::span<const RestValue> roles,
                            std::string_view base_url, const LastSeenMap& last_seen) {
    // A list of one, so that the entry is built by the same member_records as a full listing.
    // front() relies on getting a record back for that entry.
    std::vector<MemberEntry> one;
    one.push_back(read_member_entry(entry));
    return member_value(member_records(std::move(one), owner_id, roles, base_url, last_seen).front());
}

std::optional<RoleChip> decode_role_chips(const BackendValue& value) {
    const auto* o = value.as_object();
    if (!o) return std::nullopt;
    return RoleChip{value_text(*o, "roleId"), value_name(*o, "name"), value_text(*o, "color")};
}

Member decode_member(const BackendObject& o) {
    Member m;
    m.user_id = value_text(o, "userId");
    m.display_name = value_name(o, "displayName");
    m.username = value_name(o, "username");
    m.avatar_color = value_text(o, "avatarColor");
    m.avatar_image_url = value_text(o, "avatarImageUrl");
    m.is_owner = value_flag_strict(o, "isOwner", false);
    m.is_bot = value_flag_strict(o, "isBot", false);
    m.platform_role = value_text(o, "platformRole");
    // An empty role reads as "user", so a record with an empty platform_role does not survive the
    // round trip unchanged.
    if (m.platform_role.empty()) m.platform_role = "user";
    m.last_seen_at = value_i64(o, "lastSeenAt");
    // Without the key, roles keep their default; a value that is not an array gives an empty list.
    // Items that are not Objects are dropped: two chips and a text give two chips.
    if (const auto* roles = value_field(o, "roles")) {
        std::vector<RoleChip> chips;
        if (const auto* items = roles->as_array())
            for (const auto& item : *items)
                if (auto chip = decode_role_chips(item)) chips.push_back(std::move(*chip));
        m.roles = std::move(chips);
    }
    return m;
}

}  // namespace quorvane::api
