#include "records/member_records.hpp"

#include "records/rules/staff.hpp"
#include "records/value/file_url.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::api {

namespace {

std::string non_empty_string(const RestValue* value) {
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

const RestValue* nested_user(const RestValue& entry) {
    const auto* user = rest_member(entry, "user");
    return user && user->is_object() ? user : nullptr;
}

// The entry's "is_bot" when it is a boolean, else its "user" object's, else false.
bool member_is_bot(const RestValue& entry) {
    if (const auto* own = rest_member(entry, "is_bot"); own && own->is_boolean()) return own->get<bool>();
    if (const auto* user = nested_user(entry)) {
        if (const auto* nested = rest_member(*user, "is_bot"); nested && nested->is_boolean()) return nested->get<bool>();
    }
    return false;
}

std::string platform_role(const RestValue& entry) {
    std::string role = member_text_field(entry, "role");
    return api::is_staff_role(role) ? role : std::string("user");
}

// One chip per role id naming a role that is not the server's default role (position 0).
BackendArray role_chips(const RestValue& entry, std::span<const RestValue> roles) {
    BackendArray chips;
    for (const auto& role_id : json_role_ids(entry)) {
        for (const auto& role : roles) {
            if (value_get_string(role, "id") != role_id) continue;
            if (saturating_i64(json_first_number(role, {"position"})) != 0) {
                BackendObject chip;
                chip["roleId"] = value_get_string(role, "id");
                chip["name"] = value_get_string(role, "name");
                chip["color"] = value_get_string(role, "color");
                chips.emplace_back(std::move(chip));
            }
            break;  // only the first role with a matching id counts
        }
    }
    return chips;
}

}  // namespace

std::string member_user_id(const RestValue& entry) {
    std::string id = non_empty_string(rest_member(entry, "user_id"));
    if (!id.empty()) return id;
    if (const auto* user = nested_user(entry)) {
        id = non_empty_string(rest_member(*user, "id"));
        if (!id.empty()) return id;
    }
    return non_empty_string(rest_member(entry, "id"));
}

std::string member_text_field(const RestValue& entry, std::string_view key) {
    std::string text = non_empty_string(rest_member(entry, key));
    if (!text.empty()) return text;
    if (const auto* user = nested_user(entry)) return non_empty_string(rest_member(*user, key));
    return {};
}

std::vector<std::string> json_string_list(const RestValue& array) {
    std::vector<std::string> out;
    if (!array.is_array()) return out;
    for (const auto& item : array)
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

std::vector<std::string> json_role_ids(const RestValue& entry) {
    for (std::string_view key : {"role_ids", "roleIds"})
        if (const auto* ids = rest_member(entry, key); ids && ids->is_array()) return json_string_list(*ids);
    return {};
}

const RestValue* find_member_by_user_id(std::span<const RestValue> members, std::string_view user_id) {
    for (const auto& member : members)
        if (member_user_id(member) == user_id) return &member;
    return nullptr;
}

BackendValue reshape_member(const RestValue& entry, std::string_view owner_id, std::span<const RestValue> roles,
                            std::string_view base_url, const LastSeenMap& last_seen) {
    const std::string user_id = member_user_id(entry);
    const bool is_owner = !owner_id.empty() && user_id == owner_id;
    const std::string avatar_key = member_text_field(entry, "avatar_storage_key");
    const auto seen = last_seen.find(user_id);

    BackendObject out;
    out["userId"] = user_id;
    out["displayName"] = member_text_field(entry, "display_name");
    out["username"] = member_text_field(entry, "username");
    out["avatarColor"] = member_text_field(entry, "avatar_color");
    out["avatarImageUrl"] = avatar_key.empty() ? std::string() : file_url(base_url, avatar_key);
    out["isOwner"] = is_owner;
    out["isBot"] = member_is_bot(entry);
    out["platformRole"] = platform_role(entry);
    out["lastSeenAt"] = seen == last_seen.end() ? 0.0 : seen->second;
    // The owner keeps the roles it holds, and with them its colour (a transfer takes nothing).
    out["roles"] = role_chips(entry, roles);
    return out;
}

std::optional<RoleChip> decode_role_chips(const BackendValue& value) {
    const auto* o = value.as_object();
    if (!o) return std::nullopt;
    return RoleChip{value_text(*o, "roleId"), value_text(*o, "name"), value_text(*o, "color")};
}

Member decode_member(const BackendObject& o) {
    Member m;
    m.user_id = value_text(o, "userId");
    m.display_name = value_text(o, "displayName");
    m.username = value_text(o, "username");
    m.avatar_color = value_text(o, "avatarColor");
    m.avatar_image_url = value_text(o, "avatarImageUrl");
    m.is_owner = value_flag_strict(o, "isOwner", false);
    m.is_bot = value_flag_strict(o, "isBot", false);
    m.platform_role = value_text(o, "platformRole");
    if (m.platform_role.empty()) m.platform_role = "user";
    m.last_seen_at = value_i64(o, "lastSeenAt");
    if (const auto* roles = value_field(o, "roles")) {
        if (const auto* items = roles->as_array())
            for (const auto& item : *items)
                if (auto chip = decode_role_chips(item)) m.roles.push_back(std::move(*chip));
    }
    return m;
}

BackendValue reshape_voice_participant(const RestValue& item) {
    const auto* joined = rest_member(item, "joined_at");
    BackendObject out;
    out["userId"] = value_get_string(item, "user_id");
    out["displayName"] = value_get_string(item, "display_name");
    out["joinedAt"] = joined && joined->is_number() ? joined->get<double>() : 0.0;
    return out;
}

}  // namespace quorvane::api
