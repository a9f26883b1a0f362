/*
 * Backend friend-request entries become typed records in two steps. The reshape functions accept
 * an entry that may spell its keys in snake_case or camelCase and may hold the other user flat or
 * nested, and write one object with fixed camelCase keys. The decode functions then read those
 * same keys into the records, so a key renamed on one side has to be renamed on the other.
 * request_involves_user works on the raw entry instead, before any reshaping.
 */
#include "records/request_records.hpp"

#include "records/friend_records.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::api {

namespace {

// A non-empty flat value of the entry wins over the nested user's.
std::string preferred(std::string flat, std::string nested) { return flat.empty() ? nested : flat; }

// The other user's id: the nested object's first, the flat keys only when that is empty. An
// entry without a nested object serves as its own user object, so its "id" (the request's own
// id) would be taken; the flat keys are read instead, since they hold the other user.
std::string other_user_id(const RestValue& entry, const RestValue& user, std::initializer_list<std::string_view> flat) {
    // Addresses are compared, not contents: the test only works while `user` refers into `entry`
    // or to `entry` itself. Passing a copy of the entry would look like a nested user and let the
    // request's id through as a user id.
    if (&user != &entry) {
        std::string id = json_first_string(user, {"id", "user_id", "userId"});
        if (!id.empty()) return id;
    }
    return json_first_string(entry, flat);
}

}  // namespace

// With {"id": "r1", "from_user_id": "u7", "from": {"username": "ann"}} the nested user has no id,
// so fromUserId falls back to "u7", while fromUsername has no flat value and becomes "ann".
BackendValue reshape_incoming_request(std::string_view base_url, const RestValue& entry) {
    const RestValue& user = rest_user_object(entry, {"from", "sender", "user"});
    BackendObject out;
    out["requestId"] = json_first_string(entry, {"id", "request_id", "requestId"});
    out["fromUserId"] = other_user_id(entry, user, {"from_user_id", "fromUserId"});
    // Names, colours and the status message put the flat value first, the reverse of the id above.
    // When the entry has no nested user, `user` is the entry, so the second read still finds a
    // plain "username" there.
    out["fromUsername"] =
        preferred(json_first_string(entry, {"from_username", "fromUsername"}), value_get_string(user, "username"));
    out["fromDisplayName"] = preferred(json_first_string(entry, {"from_display_name", "fromDisplayName"}),
                                       json_first_string(user, {"display_name", "displayName"}));
    out["fromAvatarColor"] = preferred(json_first_string(entry, {"from_avatar_color", "fromAvatarColor"}),
                                       json_first_string(user, {"avatar_color", "avatarColor"}));
    out["fromAvatarImageUrl"] = rest_avatar_url(base_url, user);
    out["fromStatusMessage"] = preferred(json_first_string(entry, {"from_status_message", "fromStatusMessage"}),
                                         json_first_string(user, {"status_message", "statusMessage"}));
    out["note"] = value_get_string(entry, "note");
    out["sentAt"] = json_first_time_ms(entry, {"sent_at", "sentAt"});
    out["presence"] = value_get_string(user, "presence");
    out["mutualServers"] = rest_first_string_items(entry, {"mutual_servers", "mutualServers"});
    out["isStaff"] = rest_is_staff(user);
    return out;
}

// Mirrors the incoming direction with the addressee's keys. Status message, presence, mutual
// servers and staff mark are left out, as OutgoingFriendRequest has no fields for them.
BackendValue reshape_outgoing_request(std::string_view base_url, const RestValue& entry) {
    const RestValue& user = rest_user_object(entry, {"to", "target", "user"});
    BackendObject out;
    out["requestId"] = json_first_string(entry, {"id", "request_id", "requestId"});
    out["toUserId"] = other_user_id(entry, user, {"to_user_id", "toUserId"});
    out["toUsername"] =
        preferred(json_first_string(entry, {"to_username", "toUsername"}), value_get_string(user, "username"));
    out["toDisplayName"] = preferred(json_first_string(entry, {"to_display_name", "toDisplayName"}),
                                     json_first_string(user, {"display_name", "displayName"}));
    out["toAvatarColor"] = preferred(json_first_string(entry, {"to_avatar_color", "toAvatarColor"}),
                                     json_first_string(user, {"avatar_color", "avatarColor"}));
    out["toAvatarImageUrl"] = rest_avatar_url(base_url, user);
    out["note"] = value_get_string(entry, "note");
    out["sentAt"] = json_first_time_ms(entry, {"sent_at", "sentAt"});
    return out;
}

IncomingFriendRequest decode_incoming_request(const BackendObject& o) {
    IncomingFriendRequest r;
    r.request_id = value_text(o, "requestId");
    r.from_user_id = value_text(o, "fromUserId");
    r.from_username = value_name(o, "fromUsername");
    r.from_display_name = value_name(o, "fromDisplayName");
    r.from_avatar_color = value_text(o, "fromAvatarColor");
    r.from_avatar_image_url = value_text(o, "fromAvatarImageUrl");
    r.note = value_text(o, "note");
    r.sent_at = value_i64(o, "sentAt");
    r.from_status_message = value_name(o, "fromStatusMessage");
    r.mutual_servers = value_text_list(o, "mutualServers");
    // The fallback repeats the default of the record's field, so the two should change together.
    r.presence = value_text(o, "presence", "offline");
    r.is_staff = value_flag_lenient(o, "isStaff", false);
    return r;
}

OutgoingFriendRequest decode_outgoing_request(const BackendObject& o) {
    OutgoingFriendRequest r;
    r.request_id = value_text(o, "requestId");
    r.to_user_id = value_text(o, "toUserId");
    r.to_username = value_name(o, "toUsername");
    r.to_display_name = value_name(o, "toDisplayName");
    r.to_avatar_color = value_text(o, "toAvatarColor");
    r.to_avatar_image_url = value_text(o, "toAvatarImageUrl");
    r.note = value_text(o, "note");
    r.sent_at = value_i64(o, "sentAt");
    return r;
}

bool request_involves_user(const RestValue& entry, std::string_view user_id) {
    if (entry.is_object()) {
        // A nested user that does not match doesn't end the search: with "from_user" holding "u1"
        // and "to_user" holding "u2", both ids are found. The flat keys are read only after none
        // of these matched.
        for (std::string_view key : {"user", "from_user", "to_user", "fromUser", "toUser"}) {
            auto it = entry.find(key);
            if (it == entry.end()) continue;
            if (json_first_string(*it, {"id", "user_id", "userId"}) == user_id) return true;
        }
    }
    return json_first_string(entry, {"from_user_id", "to_user_id", "user_id"}) == user_id;
}

}  // namespace quorvane::api
