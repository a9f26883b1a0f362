#pragma once
// Roles and channel permission overwrites of the server settings window.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/client/failure.hpp"
#include "state/area_variant.hpp"

namespace quorvane {

//! One role's overwrite on a channel.
struct RoleOverwrite {
    std::string role_id;
    std::uint32_t allow = 0;
    std::uint32_t deny = 0;
    bool operator==(const RoleOverwrite&) const = default;
};

namespace msg {
struct OpenChannelOverwrites { std::string channel_id; };
struct CloseChannelOverwrites {};
//! The role overwrites of `channel_id`, or why not.
struct OverwritesLoaded {
    std::optional<client::Failure> error;
    std::string channel_id;
    std::vector<RoleOverwrite> overwrites;
};
struct SelectOverwriteRole { std::string role_id; };
//! One permission bit of the grid set to the state its segment names: 0 inherit, 1 allow, 2 deny.
struct SetOverwriteState { std::int32_t bit = 0; std::int32_t state = 0; };
struct OverwriteSet { std::optional<client::Failure> error; };

struct NewRoleNameChanged { std::string text; };
struct CreateRole {};
struct RoleCreated { std::optional<client::Failure> error; };
//! Grants or revokes `role_id` on the member `user_id`.
struct ToggleMemberRole { std::string user_id; std::string role_id; };
//! The grant of `role_id` on `user_id` ended.
struct MemberRoleToggled { std::optional<client::Failure> error; std::string user_id{}; std::string role_id{}; };
//! Opens or closes the role flyout of one member.
struct SelectRole { std::string user_id; };
struct EditRole { std::string role_id; };
//! Closes the role editor.
struct CloseRoleEditor {};
struct RoleNameInputChanged { std::string text; };
struct SaveRole {};
struct SetRoleColor { std::string role_id; std::string color; };
//! Flips the bits of `bit` in the role's permissions.
struct SetRolePermission { std::string role_id; std::int32_t bit = 0; };
//! A role change or deletion ended. A permission change names its role, so a refused one can be
//! forgotten.
struct RoleUpdated {
    std::optional<client::Failure> error;
    std::optional<std::string> permission_role_id{};
    bool deletion = false;
};
//! Asks to confirm the deletion of a role.
struct AskDeleteRole { std::string role_id; };
//! Cancels the deletion.
struct CancelDeleteRole {};
struct DeleteRole { std::string role_id; };
}  // namespace msg

using RolesMsgVariant = std::variant<msg::OpenChannelOverwrites, msg::CloseChannelOverwrites, msg::OverwritesLoaded,
                                     msg::SelectOverwriteRole, msg::SetOverwriteState, msg::OverwriteSet,
                                     msg::NewRoleNameChanged, msg::CreateRole, msg::RoleCreated, msg::ToggleMemberRole,
                                     msg::MemberRoleToggled, msg::SelectRole, msg::EditRole, msg::CloseRoleEditor,
                                     msg::RoleNameInputChanged, msg::SaveRole, msg::SetRoleColor, msg::SetRolePermission,
                                     msg::RoleUpdated, msg::AskDeleteRole, msg::CancelDeleteRole, msg::DeleteRole>;
using RolesMsg = AreaVariant<RolesMsgVariant>;

}  // namespace quorvane
