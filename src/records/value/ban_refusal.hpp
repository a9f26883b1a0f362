#pragma once
// The words of the backend's refusal of a banned account: at its sign-in, and for every request
// of a session the ban ended.
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::api {

inline constexpr std::string_view account_banned = "This account is banned";

//! "This account is banned", followed by " until " and the ban's end in local time when the
//! refusal gives one; none when `body` refuses for another reason.
std::optional<std::string> ban_refusal_text(std::string_view body);

}  // namespace quorvane::api
