#pragma once
// Servers and channels: the rail, the add-server dialog, the channel list and the create-channel
// form, the server settings window with its icon, custom URL, members and danger zone.
//
// Results of changes made to one server carry that server's id and the value that was sent, so
// a reply that arrives after the user chose another server changes only the server it is for.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/client/failure.hpp"
#include "platform/invite_camera.hpp"
#include "records/channel_records.hpp"
#include "records/server_records.hpp"
#include "state/area_variant.hpp"
#include "state/msg/picked_image.hpp"

namespace quorvane {

namespace msg {
//! The user ids of the member column's rows in view and a margin around them.
struct MembersInView { std::vector<std::string> user_ids; };
// The rail and the add-server dialog.
struct SelectServer { std::string server_id; };
struct ShowDirectMessages {};
struct OpenAddServer {};
struct NewServerNameChanged { std::string text; };
struct JoinCodeChanged { std::string text; };
struct CreateServer {};
//! The new server's id, or the refusal.
struct ServerCreated { std::optional<client::Failure> error; std::string server_id; };
struct JoinServer {};
struct JoinServerDone { std::optional<client::Failure> error; std::string server_id; };
struct CopyInviteCode { std::string code; };
struct CopyInviteLink { std::string code; };

// The invite scanner over the add-server dialog.
//! Opens the scanner ("Scan QR").
struct OpenInviteScanner {};
//! Closes the scanner ("Cancel", or a click beside its card).
struct CloseInviteScanner {};
//! One camera picture in which no code was found, as encoded image bytes.
struct InviteScanPictureTaken { std::vector<std::uint8_t> picture; };
//! The camera failed; scanning ends with it.
struct InviteScanFailed { platform::ScanFailure failure; };
//! The text of the first code the camera read.
struct InviteScanned { std::string text; };

// Channels and the create-channel form.
struct SelectChannel { std::string channel_id; };
struct OpenCreateChannel {};
struct NewChannelNameChanged { std::string text; };
struct CreateChannel {};
struct ChannelCreated { std::optional<client::Failure> error; };
struct LoadCategories {};
//! The categories of `server_id`; a failed load is an empty list.
struct CategoriesLoaded { std::vector<api::Category> categories; std::string server_id; };
//! The category picker: a category id, or "" for none.
struct DialogInputChanged { std::string text; };

// The server settings window.
struct OpenServerSettings {};
struct SetServerSettingsTab { std::uint8_t tab = 0; };
struct ServerNameChanged { std::string text; };
struct RenameServer {};
struct ServerRenamed { std::optional<client::Failure> error; std::string server_id; std::string name; };
struct RegenerateInviteCode {};
struct InviteCodeRegenerated { std::optional<client::Failure> error; };
struct KickMember { std::string user_id; };
struct KickMemberDone { std::optional<client::Failure> error; };
//! The danger zone's delete confirmation switch.
struct ToggleDeleteServerConfirm {};
struct DeleteServer {};
struct ServerDeleted { std::optional<client::Failure> error; std::string server_id; };
struct SetServerDescription {};
struct ServerDescriptionSet { std::optional<client::Failure> error; std::string server_id; std::string description; };
struct TransferOwnership { std::string user_id; };
struct OwnershipTransferred { std::optional<client::Failure> error; std::string server_id; };
struct SetWelcomeChannel { std::string channel_id; };
struct WelcomeChannelSet { std::optional<client::Failure> error; std::string server_id; std::string channel_id; };
struct SetInvitesPaused {};
struct InvitesPausedSet { std::optional<client::Failure> error; std::string server_id; bool paused = false; };
struct LoadServerStats {};
//! None when the statistics could not be loaded.
struct ServerStatsLoaded { std::optional<api::ServerStats> stats; std::string server_id; };

// The server icon and custom URL.
struct PickServerIcon {};
struct ServerIconPicked { PickedImage image; };
struct ServerIconSet { std::optional<client::Failure> error; std::string server_id; std::string icon_url; };
struct RemoveServerIcon {};
struct ServerIconRemoved { std::optional<client::Failure> error; std::string server_id; };
struct CustomSlugChanged { std::string text; };
struct SetCustomSlug {};
struct ClearCustomSlug {};
//! The custom URL after the change ("" after clearing), or the error; `clearing` when it was cleared.
struct CustomSlugDone {
    std::optional<client::Failure> error;
    std::string server_id;
    std::string slug;
    bool clearing = false;
};

// Member mutes.
struct MuteMember { std::string user_id; std::int32_t hours = 0; };
struct UnmuteMember { std::string user_id; };
//! The hours of a mute (0: an unmute), and the error.
struct MemberMuteDone { std::optional<client::Failure> error; std::uint32_t hours = 0; };

// Channel administration.
struct StartChannelRename { std::string channel_id; std::string name; };
struct ChannelRenameTextChanged { std::string text; };
struct RenameChannel {};
struct ChannelRenamed { std::optional<client::Failure> error; };
struct CancelChannelRename {};
//! Asks to confirm the deletion of a channel; an empty id takes the question back.
struct AskDeleteChannel { std::string channel_id; };
struct DeleteChannel { std::string channel_id; };
struct ChannelDeleted { std::optional<client::Failure> error; };
struct MoveChannelUp { std::string channel_id; };
struct MoveChannelDown { std::string channel_id; };
struct ChannelMoved { std::optional<client::Failure> error; };

// The open channel's mute switch and the Invites page's QR code.
struct ToggleChannelMute {};
//! The flag the backend holds now, or why it did not take `muting`, the flag asked for.
struct ChannelMuteSet {
    std::expected<bool, client::Failure> result;
    bool muting = false;
};
//! 1 shows the invite QR code, 0 hides it.
struct SetInviteQrShown { std::uint8_t shown = 0; };
}  // namespace msg

using ServersMsgVariant = std::variant<
           msg::SelectServer, msg::ShowDirectMessages, msg::OpenAddServer, msg::NewServerNameChanged, msg::JoinCodeChanged,
           msg::CreateServer, msg::ServerCreated, msg::JoinServer, msg::JoinServerDone, msg::CopyInviteCode,
           msg::CopyInviteLink, msg::SelectChannel, msg::OpenCreateChannel, msg::NewChannelNameChanged, msg::CreateChannel,
           msg::ChannelCreated, msg::LoadCategories, msg::CategoriesLoaded, msg::DialogInputChanged, msg::OpenServerSettings,
           msg::SetServerSettingsTab, msg::ServerNameChanged, msg::RenameServer, msg::ServerRenamed,
           msg::RegenerateInviteCode, msg::InviteCodeRegenerated, msg::KickMember, msg::KickMemberDone,
           msg::ToggleDeleteServerConfirm, msg::DeleteServer, msg::ServerDeleted, msg::SetServerDescription,
           msg::ServerDescriptionSet, msg::TransferOwnership, msg::OwnershipTransferred, msg::SetWelcomeChannel,
           msg::WelcomeChannelSet, msg::SetInvitesPaused, msg::InvitesPausedSet, msg::LoadServerStats,
           msg::ServerStatsLoaded, msg::PickServerIcon, msg::ServerIconPicked, msg::ServerIconSet, msg::RemoveServerIcon,
           msg::ServerIconRemoved, msg::CustomSlugChanged, msg::SetCustomSlug, msg::ClearCustomSlug, msg::CustomSlugDone,
           msg::MuteMember, msg::UnmuteMember, msg::MemberMuteDone, msg::StartChannelRename, msg::ChannelRenameTextChanged,
           msg::RenameChannel, msg::ChannelRenamed, msg::CancelChannelRename, msg::DeleteChannel, msg::ChannelDeleted,
           msg::MoveChannelUp, msg::MoveChannelDown, msg::ChannelMoved, msg::ToggleChannelMute, msg::ChannelMuteSet,
           msg::SetInviteQrShown, msg::OpenInviteScanner, msg::CloseInviteScanner, msg::InviteScanPictureTaken, msg::InviteScanFailed,
           msg::InviteScanned, msg::AskDeleteChannel, msg::MembersInView>;
using ServersMsg = AreaVariant<ServersMsgVariant>;

}  // namespace quorvane
