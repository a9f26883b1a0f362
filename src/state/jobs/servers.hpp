#pragma once
// Task requests of the server area. Most are one backend call (`job::Call`): the server,
// channel and role tasks below, read in src/tasks/server_tasks.cpp; `target_id` is the server,
// channel or role the result is for, `value` and `flag` what was sent, `number` a mute's hours.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "net/client/api_handle.hpp"
#include "platform/desktop.hpp"
#include "records/value/backend_value.hpp"
#include "state/area_variant.hpp"
#include "state/jobs/call.hpp"

namespace quorvane {

enum class ServerTask : std::uint8_t {
    CreateServer,
    JoinByInviteCode,
    ConfirmJoin,
    ResolveCustomSlug,
    ServerStats,
    RenameServer,
    SetServerDescription,
    DeleteServer,
    RegenerateInviteCode,
    SetInvitesPaused,
    SetWelcomeChannel,
    TransferOwnership,
    SetCustomSlug,
    ClearCustomSlug,
    MuteMember,
    UnmuteMember,
    KickMember,
    RemoveServerIcon,
    CreateChannel,
    RenameChannel,
    DeleteChannel,
    ListCategories,
    MoveChannel,
    ListOverwrites,
    SetOverwrite,
    CreateRole,
    UpdateRole,
    UpdateRolePermissions,
    DeleteRole,
    ToggleRole,
    SetChannelMute,
    ChannelNames,
};

namespace job {
//! Uploads the icon file, then "servers:setServerIcon"; ends with `ServerIconSet`.
struct SetServerIcon {
    client::ApiHandle client;
    std::string token;
    std::string server_id;
    std::vector<std::uint8_t> bytes;
    std::string mime;
};
//! The last-seen times of these members, a few requests at a time; ends with `MemberPresenceLooked`.
struct LookUpPresence {
    client::ApiHandle client;
    std::string server_id;
    std::vector<std::string> user_ids;
};
//! The image dialog for a new server icon (at most 2 MiB); ends with `ServerIconPicked`.
struct PickServerIcon { platform::DesktopHandle desktop; };
}  // namespace job

using ServersJobVariant = std::variant<job::Call<ServerTask>, job::SetServerIcon, job::PickServerIcon, job::LookUpPresence>;
//! Its copies, moves and destruction are compiled once, in jobs/servers.cpp.
using ServersJob = AreaVariant<ServersJobVariant>;

}  // namespace quorvane
