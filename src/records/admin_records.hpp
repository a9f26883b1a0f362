#pragma once
// The admin console: global counters, the staff user list and one user's detail.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

struct AdminStats {
    std::int64_t total_users = 0;
    std::int64_t online = 0;
    std::int64_t banned = 0;
    std::int64_t staff = 0;
    std::int64_t bots = 0;
    std::int64_t servers = 0;

    bool operator==(const AdminStats&) const = default;
};

struct AdminUser {
    std::string user_id;
    std::string username;
    std::string display_name;
    std::string role;
    bool banned = false;
    std::int64_t ban_expires_at = 0;  // 0 or below: no known end
    bool muted = false;
    std::int64_t mute_expires_at = 0;

    bool operator==(const AdminUser&) const = default;
};

struct AdminUserInfo {
    std::string user_id;
    std::string username;
    std::string display_name;
    std::string role;
    bool banned = false;
    std::int64_t ban_expires_at = 0;
    bool muted = false;
    std::int64_t mute_expires_at = 0;
    bool is_bot = false;
    std::string bio;
    std::string status_message;
    std::string avatar_color;
    std::string avatar_image_url;
    std::int64_t created_at = 0;
    bool online = false;
    std::int64_t last_seen_at = 0;
    std::vector<std::string> server_names;
    std::int64_t friend_count = 0;

    bool operator==(const AdminUserInfo&) const = default;
};

std::optional<AdminStats> decode_admin_stats(const BackendReply& reply);
std::optional<AdminUserInfo> decode_admin_user_info(const BackendReply& reply);
AdminUser decode_admin_user(const BackendObject& object);

//! The ASCII letters of `text` in order, and all its other characters in order.
std::pair<std::string, std::string> split_ascii_letters(std::string_view text);
//! False for bots, documentation e-mail addresses, generated test usernames and entries
//! without an id or a username.
bool keep_in_admin_list(const RestValue& entry);
BackendValue reshape_admin_user(const RestValue& entry);
//! `now_ms` is the wall-clock time that decides the last-seen online test.
BackendValue reshape_user_detail(std::string_view base_url, const RestValue& entry, std::int64_t now_ms);
BackendValue reshape_user_detail(std::string_view base_url, const RestValue& entry);

}  // namespace quorvane::api
