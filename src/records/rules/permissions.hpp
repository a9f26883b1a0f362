#pragma once
// What a user may do in a server. The client works in its own flag layout; the backend keeps
// its own bit numbers (REST bits), and the two are translated only at the dispatcher's edge.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

using PermissionFlags = std::uint32_t;

namespace permission {
inline constexpr PermissionFlags view_channels = 0x001;
inline constexpr PermissionFlags send_messages = 0x002;
inline constexpr PermissionFlags manage_channels = 0x004;
inline constexpr PermissionFlags kick_members = 0x008;
inline constexpr PermissionFlags manage_roles = 0x010;
inline constexpr PermissionFlags manage_server = 0x020;
inline constexpr PermissionFlags connect_voice = 0x040;
inline constexpr PermissionFlags speak = 0x080;
inline constexpr PermissionFlags post_announcements = 0x100;
//! The owner holds every flag.
inline constexpr PermissionFlags all = 0x1FF;
//! Set in every server and role flag set, whatever the backend says.
inline constexpr PermissionFlags always_granted = view_channels | connect_voice | speak;
//! The flags the backend keeps no bit for: a change of them would be dropped on the way.
inline constexpr PermissionFlags unstored = view_channels | connect_voice | speak | post_announcements;
}  // namespace permission

struct PermissionLabel {
    PermissionFlags flag;
    std::string_view label;
};

//! The flags with the texts the UI shows for them, in display order.
inline constexpr std::array<PermissionLabel, 9> permission_labels{{
    {permission::view_channels, "View channels"},
    {permission::send_messages, "Send messages"},
    {permission::manage_channels, "Manage channels"},
    {permission::kick_members, "Kick members"},
    {permission::manage_roles, "Manage roles"},
    {permission::manage_server, "Manage server"},
    {permission::connect_voice, "Connect to voice"},
    {permission::speak, "Speak"},
    {permission::post_announcements, "Post announcements"},
}};

//! A REST permission value as a signed integer (numeric texts parsed, truncated, saturated).
std::int64_t rest_permission_bits(const RestValue& value);
//! The overwrite rule: REST bits to flags; bits outside 0x1F are dropped.
PermissionFlags permission_flags_from_rest_bits(std::int64_t bits);
PermissionFlags permission_flags_from_rest(const RestValue& value);
//! The role rule: the overwrite rule with View channels, Connect to voice and Speak added.
PermissionFlags role_flags_from_rest(const RestValue& value);
//! Flags back to REST bits; the flags without a REST bit are dropped.
std::int64_t rest_bits_from_permission_flags(PermissionFlags flags);

struct ServerPermissions {
    PermissionFlags flags = 0;
    bool is_owner = false;

    bool operator==(const ServerPermissions&) const = default;
};

//! The user's flags in a server, from the server detail (owner, roles, members).
ServerPermissions compute_server_permissions(const RestValue& detail, std::string_view user_id);
//! The server's default role: the first role whose position truncates to 0.
const RestValue* find_default_role(std::span<const RestValue> roles);
//! The user's flags in one channel: default-role, member-role and member overwrites in turn.
PermissionFlags apply_channel_overwrites(PermissionFlags server_flags, std::string_view default_role_id,
                                         std::string_view user_id, std::span<const std::string> member_role_ids,
                                         std::span<const RestValue> overwrites);
BackendValue reshape_overwrite(const RestValue& overwrite);

}  // namespace quorvane::api
