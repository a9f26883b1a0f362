#pragma once
// The search boxes of the friends list and of the admin user list. The caller prepares the
// query (lower-cased, and trimmed for the admin list); the fields are lower-cased here.
#include <string_view>

#include "records/admin_records.hpp"
#include "records/friend_records.hpp"

namespace quorvane::api {

bool friend_matches_search(std::string_view query, const Friend& friend_record);
bool admin_user_matches_search(std::string_view query, const AdminUser& user);

}  // namespace quorvane::api
