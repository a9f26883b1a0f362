#pragma once
// Task requests of the server area. Most are one backend call whose argument object the
// reducer builds; the request names the task, which fixes the function, how the reply is read
// and which result message it ends with, and keeps the ids and values that result hands back.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "net/client/api_handle.hpp"
#include "platform/desktop.hpp"
#include "records/value/backend_value.hpp"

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
};

namespace job {
//! One backend call of `task` with `args` (the session token included where the task sends one).
struct ServerCall {
    ServerTask task = ServerTask::CreateServer;
    client::ApiHandle client;
    api::BackendObject args;
    std::string target_id;     // the server, channel or role the result is for
    std::string value;         // the text sent, handed back with the result
    bool flag = false;         // the switch sent, handed back with the result
    std::uint32_t number = 0;  // the mute length in hours
};
//! Uploads the icon file, then "servers:setServerIcon"; ends with `ServerIconSet`.
struct SetServerIcon {
    client::ApiHandle client;
    std::string token;
    std::string server_id;
    std::vector<std::uint8_t> bytes;
    std::string mime;
};
//! The image dialog for a new server icon (at most 2 MiB); ends with `ServerIconPicked`.
struct PickServerIcon { platform::DesktopHandle desktop; };
}  // namespace job

using ServersJob = std::variant<job::ServerCall, job::SetServerIcon, job::PickServerIcon>;

}  // namespace quorvane
