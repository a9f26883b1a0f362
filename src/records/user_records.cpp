/*
 * Builds the app-side user objects from REST users and decodes such objects into account, session
 * and profile records. Sign-in and current-user replies share read_own_user, so an account field
 * added there reaches both. The keys written by read_rest_user are the ones read_own_user looks
 * up, so a key must be renamed on both sides. The reply decoders first unwrap the reply and return
 * its error text if it holds no object.
 */
#include "records/user_records.hpp"

#include <array>

#include "records/value/file_url.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::api {

namespace {

// Fills every member of the account. The role is reduced to a known one first, because both rank
// flags are worked out from it and not read from the object.
OwnUser read_own_user(const BackendObject& o) {
    OwnUser u;
    u.user_id = value_text(o, "userId");
    u.username = value_name(o, "username");
    u.display_name = value_name(o, "displayName");
    u.role = read_account_role(o);
    u.is_admin = u.role == "admin" || u.role == "owner";
    // Staff includes the admins: "moderator" gives staff only, "admin" and "owner" give both
    // flags, "user" gives neither. A new staff role has to be added here, in read_account_role and
    // in is_staff_role, which repeats the list.
    u.is_staff = u.is_admin || u.role == "moderator";
    u.avatar_color = value_text(o, "avatarColor");
    u.status_message = value_name(o, "statusMessage");
    u.bio = value_about(o, "bio");
    u.avatar_image_url = value_text(o, "avatarImageUrl");
    u.store_chat_history = value_flag_lenient(o, "storeChatHistory", true);
    u.hide_online_status = value_flag_lenient(o, "hideOnlineStatus", false);
    u.friends_only_dms = value_flag_lenient(o, "friendsOnlyDms", false);
    u.discoverable = value_flag_lenient(o, "discoverable", true);
    u.friend_request_privacy = value_text(o, "friendRequestPrivacy", "everyone");
    u.presence_status = value_text(o, "presenceStatus", "online");
    u.email = value_text(o, "email");
    u.email_verified = value_flag_lenient(o, "emailVerified", false);
    u.profile_banner_url = value_text(o, "profileBannerUrl");
    u.public_key = value_text(o, "publicKey");
    return u;
}

//! A JSON Boolean, else the default (the REST side never reads other kinds as flags).
bool rest_flag(const RestValue& u, std::string_view key, bool fallback) {
    return json_first_bool(u, {key}, fallback);
}

// A storage key takes precedence and is turned into a file URL under the base URL. Only when none
// is found is a ready-made URL passed on, just as the server sent it.
std::string avatar_url(std::string_view base_url, const RestValue& u) {
    if (auto key = json_first_str(u, {"avatar_storage_key", "avatarStorageKey", "avatar_key", "avatarKey"});
        !key.empty())
        return file_url(base_url, key);
    return json_first_str(u, {"avatar_url", "avatarUrl", "avatar_image_url", "avatarImageUrl"});
}

}  // namespace

std::string read_account_role(const BackendObject& obj) {
    static constexpr std::array<std::string_view, 3> known{"moderator", "owner", "admin"};
    auto role = value_text(obj, "role");
    // The comparison is exact, so "Admin" or an unknown role comes out as "user", and
    // read_own_user then sets neither rank flag.
    for (auto k : known)
        if (role == k) return role;
    return "user";
}

std::expected<OwnUser, std::string> decode_own_user(BackendReply reply) {
    auto o = reply_object(std::move(reply), ErrorCleaning::Cleaned);
    if (!o) return std::unexpected(std::move(o.error()));
    return read_own_user(*o);
}

std::expected<AuthSession, std::string> decode_auth_session(BackendReply reply) {
    auto o = reply_object(std::move(reply), ErrorCleaning::Cleaned);
    if (!o) return std::unexpected(std::move(o.error()));
    AuthSession s;
    // Assigns only the OwnUser part of the session, which leaves the token to be set separately.
    static_cast<OwnUser&>(s) = read_own_user(*o);
    s.token = value_text(*o, "token");
    return s;
}

// Unlike the account decoder, this takes the staff flag from the reply itself, since a profile
// carries no role here. Error texts stay raw, where the two decoders above ask for cleaned ones.
std::expected<UserProfile, std::string> decode_user_profile(BackendReply reply) {
    auto obj = reply_object(std::move(reply), ErrorCleaning::Raw);
    if (!obj) return std::unexpected(std::move(obj.error()));
    const BackendObject& o = *obj;
    UserProfile p;
    p.user_id = value_text(o, "userId");
    p.username = value_name(o, "username");
    p.display_name = value_name(o, "displayName");
    p.avatar_color = value_text(o, "avatarColor");
    p.avatar_image_url = value_text(o, "avatarImageUrl");
    p.status_message = value_name(o, "statusMessage");
    p.bio = value_about(o, "bio");
    p.last_seen_at = value_i64(o, "lastSeenAt");
    p.presence = value_text(o, "presence", "offline");
    p.activity = value_text(o, "activity");
    p.activity_icon = value_text(o, "activityIcon");
    p.is_staff = value_flag_lenient(o, "isStaff", false);
    p.is_friend = value_flag_lenient(o, "isFriend", false);
    p.can_support_dm = value_flag_lenient(o, "canSupportDm", false);
    p.relation = value_text(o, "relation");
    p.request_id = value_text(o, "requestId");
    p.mutual_servers = value_text_list(o, "mutualServers");
    p.favorite = value_flag_lenient(o, "favorite", false);
    p.nickname = value_name(o, "nickname");
    p.private_note = value_about(o, "privateNote");
    p.profile_banner_url = value_text(o, "profileBannerUrl");
    return p;
}

// The braces follow member order: id first, then name. Both are strings, so a swap would compile.
UserBrief decode_user_brief(const BackendObject& row) {
    return {value_text(row, "userId"), value_name(row, "displayName")};
}

BackendValue read_rest_user(std::string_view base_url, const RestValue& u, std::optional<std::string> token) {
    // Flags are settled to real Booleans before they are stored. A REST "hide_online_status"
    // holding the text "no" becomes false here; stored as text, it would read true under the
    // lenient rule of read_own_user.
    BackendObject o{
        {"userId", value_get_string(u, "id")},
        {"username", value_get_string(u, "username")},
        {"displayName", value_get_string(u, "display_name")},
        {"role", value_get_string(u, "role")},
        {"avatarColor", value_get_string(u, "avatar_color")},
        {"statusMessage", value_get_string(u, "status_message")},
        {"bio", value_get_string(u, "bio")},
        {"avatarImageUrl", avatar_url(base_url, u)},
        {"storeChatHistory", rest_flag(u, "store_chat_history", true)},
        {"hideOnlineStatus", rest_flag(u, "hide_online_status", false)},
        {"friendsOnlyDms", rest_flag(u, "friends_only_dms", false)},
        {"discoverable", rest_flag(u, "discoverable", true)},
        {"friendRequestPrivacy", value_get_string(u, "friend_request_privacy")},
        {"presenceStatus", value_get_string(u, "presence_status")},
        {"email", value_get_string(u, "email")},
        {"emailVerified", rest_flag(u, "email_verified", false)},
        {"publicKey", value_get_string(u, "public_key")},
    };
    // Without a token the key is left out altogether, while an empty token is still written as "".
    if (token) o.emplace("token", std::move(*token));
    return o;
}

BackendValue reshape_profile(std::string_view base_url, const RestValue& u) {
    auto storage_key = value_get_string(u, "avatar_storage_key");
    // The id is looked up under three names, whereas the other fields have one spelling each.
    return BackendObject{
        {"userId", json_first_string(u, {"id", "user_id", "userId"})},
        {"username", value_get_string(u, "username")},
        {"displayName", value_get_string(u, "display_name")},
        {"avatarColor", value_get_string(u, "avatar_color")},
        {"avatarImageUrl", storage_key.empty() ? std::string{} : file_url(base_url, storage_key)},
    };
}

}  // namespace quorvane::api
