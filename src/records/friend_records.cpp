/*
 * Turns a REST friend entry into a `Friend` in two steps: reshape_friend folds the snake_case and
 * camelCase spellings and the nested objects into one flat object, and decode_friend reads that
 * object into the typed record. The two are tied only by the key names, so a key must be spelled
 * alike in both. Nested lookups fall back to the entry itself, which lets flat and nested entries
 * take the same path. The presence check and the search by id work on raw entries, before any
 * reshaping.
 */
#include "records/friend_records.hpp"

#include "records/rules/staff.hpp"
#include "records/value/file_url.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::api {

// The result refers into `entry` and must not outlive it. Key order decides when several objects
// are present, and a key holding null or text is passed over.
const RestValue& rest_user_object(const RestValue& entry, std::initializer_list<std::string_view> keys) {
    for (auto key : keys)
        if (const auto* value = rest_member(entry, key); value && value->is_object()) return *value;
    return entry;
}

const RestValue& rest_meta_object(const RestValue& entry) { return rest_user_object(entry, {"meta"}); }

std::string rest_avatar_url(std::string_view base_url, const RestValue& user) {
    // A string "avatar_storage_key", even an empty one, hides "avatarStorageKey".
    const std::string key = json_first_string(user, {"avatar_storage_key", "avatarStorageKey"});
    // A storage key wins over a ready-made URL; `base_url` matters only in this case.
    if (!key.empty()) return file_url(base_url, key);
    return json_first_string(user, {"avatar_url", "avatar_image_url", "avatarImageUrl"});
}

BackendValue rest_string_items(const RestValue& array) {
    BackendArray items;
    if (array.is_array())
        for (const auto& item : array)
            if (item.is_string()) items.emplace_back(item.get<std::string>());
    return items;
}

BackendValue rest_first_string_items(const RestValue& object, std::initializer_list<std::string_view> keys) {
    // The type decides, not the content: with "mutual_servers": [] and "mutualServers": ["x"] the
    // result is empty, because the first array ends the search.
    for (auto key : keys)
        if (const auto* value = rest_member(object, key); value && value->is_array()) return rest_string_items(*value);
    return BackendArray{};
}

bool rest_is_staff(const RestValue& user) {
    const RestValue* flag = rest_member(user, "is_staff");
    if (!flag) flag = rest_member(user, "isStaff");
    // A boolean settles it, so false overrules a staff role. A flag of another type, such as the
    // text "true", leaves the answer to the role.
    if (flag && flag->is_boolean()) return flag->get<bool>();
    return api::is_staff_role(value_get_string(user, "role"));
}

std::string friend_user_id(const RestValue& entry) {
    // A flat entry is searched here too, since rest_user_object then returns the entry itself.
    std::string id = json_first_string(rest_user_object(entry, {"user", "friend"}), {"id", "user_id", "userId"});
    if (!id.empty()) return id;
    return json_first_string(entry, {"user_id", "userId", "friend_id", "friendUserId"});
}

bool any_friend_without_presence(std::span<const RestValue> entries) {
    for (const auto& entry : entries)
        if (json_first_string(rest_user_object(entry, {"user", "friend"}), {"presence", "status"}).empty()) return true;
    return false;
}

// The pointer leads into the caller's entries and holds only while they stay in place. An empty
// `user_id` matches the first entry without an id.
const RestValue* find_friend_entry(std::span<const RestValue> entries, std::string_view user_id) {
    for (const auto& entry : entries)
        if (friend_user_id(entry) == user_id) return &entry;
    return nullptr;
}

BackendValue reshape_friend(std::string_view base_url, const RestValue& entry) {
    const RestValue& user = rest_user_object(entry, {"user", "friend"});
    const RestValue& meta = rest_meta_object(entry);
    BackendObject out;
    // Takes the whole entry, not `user`, because the id may stand beside the nested object.
    out["userId"] = friend_user_id(entry);
    out["username"] = value_get_string(user, "username");
    out["displayName"] = json_first_string(user, {"display_name", "displayName"});
    out["lastSeenAt"] = json_first_time_ms(user, {"last_seen_at", "lastSeenAt"});
    out["presence"] = value_get_string(user, "presence");
    out["avatarColor"] = json_first_string(user, {"avatar_color", "avatarColor"});
    out["avatarImageUrl"] = rest_avatar_url(base_url, user);
    out["publicKey"] = json_first_string(user, {"public_key", "publicKey"});
    out["statusMessage"] = json_first_string(user, {"status_message", "statusMessage"});
    out["nickname"] = value_get_string(meta, "nickname");
    out["favorite"] = json_favorite_flag(entry);
    out["privateNote"] = json_first_string(meta, {"private_note", "privateNote"});
    // Belongs to the friendship, so it is read from the entry, not from the nested user.
    out["friendsSince"] = json_first_time_ms(entry, {"friends_since", "friendsSince"});
    out["mutualServers"] = rest_first_string_items(user, {"mutual_servers", "mutualServers"});
    out["isStaff"] = rest_is_staff(user);
    return out;
}

// The reader is chosen by the kind of text: value_name for names and the status message,
// value_about for the note, value_text for ids, colours and URLs.
Friend decode_friend(const BackendObject& o) {
    Friend f;
    f.user_id = value_text(o, "userId");
    f.username = value_name(o, "username");
    f.display_name = value_name(o, "displayName");
    f.last_seen_at = value_i64(o, "lastSeenAt");
    // Empty when the backend gave none: an "offline" it gave is final, a missing one is not.
    f.presence = value_text(o, "presence");
    f.avatar_color = value_text(o, "avatarColor");
    f.avatar_image_url = value_text(o, "avatarImageUrl");
    f.public_key = value_text(o, "publicKey");
    f.status_message = value_name(o, "statusMessage");
    f.nickname = value_name(o, "nickname");
    f.favorite = value_flag_lenient(o, "favorite", false);
    f.private_note = value_about(o, "privateNote");
    f.friends_since = value_i64(o, "friendsSince");
    f.mutual_servers = value_text_list(o, "mutualServers");
    f.is_staff = value_flag_lenient(o, "isStaff", false);
    return f;
}

}  // namespace quorvane::api
