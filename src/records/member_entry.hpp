#pragma once
// The REST member readers the servers dispatcher shares: a member entry's fields of its value.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/member.hpp"
#include "records/value/backend_value.hpp"

namespace quorvane::api {

MemberEntry read_member_entry(const RestValue& entry);

//! "user_id", else the "user" object's "id", else "id": the first non-empty string.
std::string member_user_id(const RestValue& entry);
//! The entry's non-empty string under `key`, else the "user" object's, else "".
std::string member_text_field(const RestValue& entry, std::string_view key);
//! `json_string_list` of "role_ids", else of "roleIds", when it is an array.
std::vector<std::string> json_role_ids(const RestValue& entry);
std::vector<std::string> json_string_list(const RestValue& array);
const RestValue* find_member_by_user_id(std::span<const RestValue> members, std::string_view user_id);

}  // namespace quorvane::api
