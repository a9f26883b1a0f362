#pragma once
// A server's member with its role chips, and one member entry of a server's detail as read.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "util/shared_list.hpp"

namespace quorvane::api {

struct RoleChip {
    std::string role_id;
    std::string name;
    std::string color;

    bool operator==(const RoleChip&) const = default;
};

struct Member {
    std::string user_id;
    std::string display_name;
    std::string username;
    std::string avatar_color;
    std::string avatar_image_url;
    bool is_owner = false;
    bool is_bot = false;
    std::string platform_role = "user";
    std::int64_t last_seen_at = 0;
    //! Members who hold the same roles share one list of chips.
    SharedList<RoleChip> roles;

    bool operator==(const Member&) const = default;
};

//! User id to last-seen time, gathered by the dispatcher for the listed members.
using LastSeenMap = std::map<std::string, double, std::less<>>;

//! One member entry of a server's detail, read on its own as the reply streams in: what the
//! entry names, before the owner, the roles and the last-seen times are known.
struct MemberEntry {
    std::string user_id;
    std::string display_name;
    std::string username;
    std::string avatar_color;
    std::string avatar_storage_key;
    std::string platform_role;
    bool is_bot = false;
    std::vector<std::string> role_ids;

    bool operator==(const MemberEntry&) const = default;
};

}  // namespace quorvane::api
