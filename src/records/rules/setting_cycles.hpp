#pragma once
// The settings that one button steps through, and counters the views show.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "records/admin_records.hpp"

namespace quorvane::api {

//! "online" → "idle" → "dnd" → "invisible" → "online"; any other text → "online".
std::string next_presence_status(std::string_view current);
//! "everyone" → "mutual_servers" → "nobody" → "everyone"; any other text → "everyone".
std::string next_request_privacy(std::string_view current);
//! The users whose platform role is exactly "moderator", "admin" or "owner".
std::size_t count_staff_users(std::span<const AdminUser> users);

}  // namespace quorvane::api
