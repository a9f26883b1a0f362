#pragma once
// A user named somewhere in a loosely shaped realtime payload.
#include <optional>
#include <string>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

struct UserRef {
    std::string user_id;
    std::string display_name;  // the user id when the payload gives no name
    bool operator==(const UserRef&) const = default;
};

//! The object under "user" when there is that key, else the value itself: its first text of
//! "user_id", "userId", "id" and its first text of "display_name", "displayName", "username",
//! "name". None without a user id.
std::optional<UserRef> read_user_ref(const RestValue& value);

}  // namespace quorvane::api
