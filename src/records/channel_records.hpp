#pragma once
// A server's channels, channel categories and roles.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/value/backend_value.hpp"
#include "records/rules/permissions.hpp"

namespace quorvane::api {

struct Channel {
    std::string conversation_id;
    std::string name;
    std::string channel_type = "text";
    std::uint32_t mention_count = 0;
    std::string category_id;
    std::int64_t position = 0;
    bool is_announcement = false;
    bool is_system = false;
    bool muted = false;
    bool can_send = true;
    PermissionFlags permissions = 0;

    bool operator==(const Channel&) const = default;
};

struct Category {
    std::string category_id;
    std::string name;
    std::int64_t position = 0;

    bool operator==(const Category&) const = default;
};

struct Role {
    std::string role_id;
    std::string name;
    std::string color;
    std::int64_t position = 0;  // 0 marks the server's default role
    PermissionFlags permissions = 0;

    bool operator==(const Role&) const = default;
};

//! One REST channel with the user's server-wide flags (overwrites are not applied here).
BackendValue reshape_channel(const RestValue& item, bool can_send, PermissionFlags permissions);
BackendValue reshape_category(const RestValue& item);
//! The role's REST permission bits are written as permission flags (role rule).
BackendValue reshape_role(const RestValue& item);
Channel decode_channel(const BackendObject& object);
Category decode_category(const BackendObject& object);
Role decode_role(const BackendObject& object);

//! The first object whose REST text of "id" is `id`.
const RestValue* find_by_id(std::span<const RestValue> items, std::string_view id);
std::optional<std::size_t> position_of_id(std::span<const RestValue> items, std::string_view id);

}  // namespace quorvane::api
