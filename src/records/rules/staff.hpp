#pragma once
// The platform roles that count as staff.
#include <string_view>

namespace quorvane::api {

//! "moderator", "admin" or "owner", exactly as the backend writes them.
constexpr bool is_staff_role(std::string_view role) {
    return role == "moderator" || role == "admin" || role == "owner";
}

}  // namespace quorvane::api
