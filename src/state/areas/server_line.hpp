#pragma once
// Why the server area's line speaks (the rail's dialogs, the channel list, the server settings
// window with its roles): the cause a reducer sets with the failure of the call, never the text.
// The texts are made in one place (state/server_lines.cpp).
#include <cstdint>
#include <optional>
#include <string>

#include "net/client/failure.hpp"
#include "state/areas/room_line.hpp"

namespace quorvane {

enum class ServerCause : std::uint8_t {
    // What the user must fill in first: a prompt, not a failure.
    EnterServerName,
    EnterChannelName,
    // Asked of the client and refused by it.
    OnlyOwnerRenames,
    OnlyOwnerChangesIcon,
    IconTooLarge,
    MuteNotTemporary,
    PermissionNotStored,
    // A call the backend did not carry out: `failure` why.
    CreateFailed,
    JoinFailed,
    RenameFailed,
    InviteCodeFailed,
    KickFailed,
    DeleteFailed,  // `server_name` the deleted server's ("" when not known)
    DescriptionFailed,
    OwnershipFailed,
    WelcomeChannelFailed,
    InvitesPauseFailed,
    InvitesResumeFailed,
    IconFailed,
    IconRemoveFailed,
    SlugFailed,
    SlugClearFailed,
    MemberMuteFailed,
    MemberUnmuteFailed,
    ChannelCreateFailed,
    ChannelRenameFailed,
    ChannelDeleteFailed,
    ChannelMoveFailed,
    OverwritesNotLoaded,
    OverwriteNotSaved,
    RoleNotCreated,
    RoleNotChanged,
    RoleNotDeleted,
    MemberRoleNotChanged,
    // The voice room refused a join or a leave: `room` why.
    RoomRefused,
};

struct ServerLine {
    ServerCause cause = ServerCause::EnterServerName;
    client::Failure failure{};
    std::string server_name{};
    std::optional<RoomLine> room{};
    bool operator==(const ServerLine&) const = default;
};

//! Whether the line asks for something to be filled in rather than reporting a failure.
constexpr bool is_prompt(ServerCause cause) {
    return cause == ServerCause::EnterServerName || cause == ServerCause::EnterChannelName;
}

}  // namespace quorvane
