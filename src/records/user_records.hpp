#pragma once
// People: the signed-in account, another user's profile card and the short id-and-name rows of
// lists, with the REST reshapers that write the app-side user objects. Every flag here follows
// the lenient rule: a key holding anything but a Boolean reads true.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

//! The signed-in account (the reply of the current-user call).
struct OwnUser {
    std::string user_id;
    std::string username;
    std::string display_name;
    std::string role = "user";  // "user", "moderator", "admin" or "owner"
    bool is_admin = false;
    bool is_staff = false;
    std::string avatar_color;
    std::string status_message;
    std::string bio;
    std::string avatar_image_url;
    bool store_chat_history = true;
    bool hide_online_status = false;
    bool friends_only_dms = false;
    bool discoverable = true;
    std::string friend_request_privacy = "everyone";
    std::string presence_status = "online";
    std::string email;
    bool email_verified = false;
    std::string profile_banner_url;
    //! The key the backend publishes for the account: the last computer that signed in set it.
    std::string public_key;
    bool operator==(const OwnUser&) const = default;
};

//! The reply of sign-in and sign-up: the account and its session token.
struct AuthSession : OwnUser {
    std::string token;
    bool operator==(const AuthSession&) const = default;
};

//! Another user's profile card.
struct UserProfile {
    std::string user_id;
    std::string username;
    std::string display_name;
    std::string avatar_color;
    std::string avatar_image_url;
    std::string status_message;
    std::string bio;
    std::int64_t last_seen_at = 0;
    std::string presence = "offline";
    std::string activity;
    std::string activity_icon;
    bool is_staff = false;
    bool is_friend = false;
    bool can_support_dm = false;
    std::string relation;
    std::string request_id;
    std::vector<std::string> mutual_servers;
    bool favorite = false;
    std::string nickname;
    std::string private_note;
    std::string profile_banner_url;
    bool operator==(const UserProfile&) const = default;
};

//! One row of the blocked-users list or of a voice channel's participants.
struct UserBrief {
    std::string user_id;
    std::string display_name;
    bool operator==(const UserBrief&) const = default;
};

//! Error replies come back cleaned for display; a non-Object Value gives "Unexpected server response".
std::expected<AuthSession, std::string> decode_auth_session(BackendReply reply);
std::expected<OwnUser, std::string> decode_own_user(BackendReply reply);
//! As above, but error texts are passed on unchanged.
std::expected<UserProfile, std::string> decode_user_profile(BackendReply reply);
UserBrief decode_user_brief(const BackendObject& row);

//! "moderator", "owner" or "admin" exactly as sent; anything else gives "user".
std::string read_account_role(const BackendObject& obj);

//! The app-side user object of a REST user (defaults for anything that is not an object); the
//! token key is written only when a token is given.
BackendValue read_rest_user(std::string_view base_url, const RestValue& user, std::optional<std::string> token);
//! The app-side row of one user of a user search.
BackendValue reshape_profile(std::string_view base_url, const RestValue& user);

}  // namespace quorvane::api
