#pragma once
// The server area's handlers that compile apart from the rest of the area, whose reducer hands
// them their messages: the add-server dialog's (server_joining.cpp), the server settings
// window's (server_settings.cpp) and the channels' (server_channels.cpp).
#include "state/msg/servers.hpp"
#include "state/update/server_area.hpp"

namespace quorvane::update {

//! The add-server dialog and its invite scanner.
struct ServerJoiningHandlers : ServerAreaHandlers {
    Effect operator()(msg::OpenAddServer&);
    Effect operator()(msg::NewServerNameChanged&);
    Effect operator()(msg::JoinCodeChanged&);
    Effect operator()(msg::CreateServer&);
    Effect operator()(msg::ServerCreated&);
    Effect operator()(msg::JoinServer&);
    Effect operator()(msg::JoinServerDone&);
    Effect operator()(msg::OpenInviteScanner&);
    Effect operator()(msg::CloseInviteScanner&);
    Effect operator()(msg::InviteScanPictureTaken&);
    Effect operator()(msg::InviteScanFailed&);
    Effect operator()(msg::InviteScanned&);
    void clear_scan();
    bool scanning() const;
};

//! The settings window: name, description, invites, members, the owner's switches, statistics,
//! deletion, the icon and the custom URL.
struct ServerSettingsHandlers : ServerAreaHandlers {
    Effect operator()(msg::OpenServerSettings&);
    Effect operator()(msg::SetServerSettingsTab&);
    Effect operator()(msg::ServerNameChanged&);
    Effect operator()(msg::RenameServer&);
    Effect operator()(msg::ServerRenamed&);
    Effect operator()(msg::RegenerateInviteCode&);
    Effect operator()(msg::InviteCodeRegenerated&);
    Effect operator()(msg::KickMember&);
    Effect operator()(msg::KickMemberDone&);
    Effect operator()(msg::ToggleDeleteServerConfirm&);
    Effect operator()(msg::DeleteServer&);
    Effect operator()(msg::ServerDeleted&);
    Effect operator()(msg::SetServerDescription&);
    Effect operator()(msg::ServerDescriptionSet&);
    Effect operator()(msg::TransferOwnership&);
    Effect operator()(msg::OwnershipTransferred&);
    Effect operator()(msg::SetWelcomeChannel&);
    Effect operator()(msg::WelcomeChannelSet&);
    Effect operator()(msg::SetInvitesPaused&);
    Effect operator()(msg::InvitesPausedSet&);
    Effect operator()(msg::LoadServerStats&);
    Effect operator()(msg::ServerStatsLoaded&);
    Effect operator()(msg::PickServerIcon&);
    Effect operator()(msg::ServerIconPicked&);
    Effect operator()(msg::ServerIconSet&);
    Effect operator()(msg::RemoveServerIcon&);
    Effect operator()(msg::ServerIconRemoved&);
    Effect operator()(msg::CustomSlugChanged&);
    Effect operator()(msg::SetCustomSlug&);
    Effect operator()(msg::ClearCustomSlug&);
    Effect operator()(msg::CustomSlugDone&);
};

//! Opening a channel, the create-channel form and the administration of channels.
struct ServerChannelsHandlers : ServerAreaHandlers {
    Effect operator()(msg::SelectChannel&);
    Effect operator()(msg::OpenCreateChannel&);
    Effect operator()(msg::NewChannelNameChanged&);
    Effect operator()(msg::CreateChannel&);
    Effect operator()(msg::ChannelCreated&);
    Effect operator()(msg::LoadCategories&);
    Effect operator()(msg::CategoriesLoaded&);
    Effect operator()(msg::DialogInputChanged&);
    Effect operator()(msg::StartChannelRename&);
    Effect operator()(msg::ChannelRenameTextChanged&);
    Effect operator()(msg::RenameChannel&);
    Effect operator()(msg::ChannelRenamed&);
    Effect operator()(msg::CancelChannelRename&);
    Effect operator()(msg::AskDeleteChannel&);
    Effect operator()(msg::DeleteChannel&);
    Effect operator()(msg::ChannelDeleted&);
    Effect operator()(msg::MoveChannelUp&);
    Effect operator()(msg::MoveChannelDown&);
    Effect operator()(msg::ChannelMoved&);
    Effect operator()(msg::ToggleChannelMute&);
    Effect operator()(msg::ChannelMuteSet&);

    Effect move_channel(std::string channel_id, const char* direction);
};

}  // namespace quorvane::update
