#pragma once
// A member record as a backend value, and back.
#include <optional>
#include <span>
#include <string_view>

#include "records/member.hpp"
#include "records/value/backend_value.hpp"

namespace quorvane::api {

//! A member record as `servers:listMembers` answers it (camelCase keys).
BackendValue member_value(const Member& member);
BackendValue reshape_member(const RestValue& entry, std::string_view owner_id, std::span<const RestValue> roles,
                            std::string_view base_url, const LastSeenMap& last_seen);
Member decode_member(const BackendObject& object);
//! A role chip of an Object value; none for any other kind.
std::optional<RoleChip> decode_role_chips(const BackendValue& value);

}  // namespace quorvane::api
