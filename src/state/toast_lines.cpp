#include "state/toast_lines.hpp"

#include "state/line_words.hpp"
#include "state/panel_lines.hpp"

namespace quorvane::status {

namespace {

using C = ToastCause;

constexpr C last_cause = C::ChatHistoryOff;
// A toast said wholly in words from elsewhere has none here: it says its detail.
std::string_view toast_pattern(C cause) {
    switch (cause) {
        case C::StoreNotice:
        case C::ShareSourcesNotice:
        case C::Failed:
        case C::ChatCleared:
        case C::MemberMuted:
        case C::VoiceRefused: return {};
        case C::SignedOutHereOnly: return "Signed out here, but the server could not end the session: {detail}";
        case C::RequestsUpdated: return "Updated {n} request(s)";
        case C::FriendRequestFailed: return friends_pattern(FriendsCause::RequestFailed);
        case C::BlockFailed: return friends_pattern(FriendsCause::BlockFailed);
        case C::ServerDeleted: return "Deleted {server}";
        case C::NoLongerMember: return "You are no longer a member of {server}";
        case C::UrlSet: return "URL set: /{name}";
        case C::UpdateReady: return "Update ready (v{name}) \u2014 installs on next restart";
        case C::TrayUnavailable: return "Tray icon unavailable ({detail}) \u2014 closing will quit";
        case C::MissedCall: return "Missed call from {name}";  // "Missed call" without a name
        case C::SessionsSignedOut: return "Signed out {n} other session(s)";
        case C::FriendRequestSent: return "Friend request sent";
        case C::FriendRequestUpdated: return "Friend request updated";
        case C::RequestCancelled: return "Request cancelled";
        case C::UserBlocked: return "User blocked";
        case C::AddedToFavorites: return "Added to favorites";
        case C::RemovedFromFavorites: return "Removed from favorites";
        case C::ChannelsNotWiped: return "Server channels can't be wiped this way";
        case C::LocalCachesCleared: return "Local caches cleared";
        case C::Verified: return "Verified \u2014 the safety codes match";
        case C::NotVerified: return "Not verified \u2014 the codes don't match";
        case C::PasswordChanged: return "Password changed";
        case C::ChannelRenamed: return "Channel renamed";
        case C::ChannelMuted: return "Channel muted for 1h";
        case C::ChannelUnmuted: return "Channel unmuted";
        case C::DeadLink: return "That server link is no longer valid";
        case C::ServerJoined: return "Joined server";
        case C::ServerCreated: return "Server created";
        case C::ServerNameUpdated: return "Server name updated";
        case C::InviteCodeRegenerated: return "Invite code regenerated";
        case C::ServerIconUpdated: return "Server icon updated";
        case C::ServerIconRemoved: return "Server icon removed";
        case C::UrlCleared: return "Custom URL cleared";
        case C::InviteCodeCopied: return "Invite code copied";
        case C::InviteLinkCopied: return "Invite link copied";
        case C::OwnerOnlyDescription: return "Only the server owner can edit the description";
        case C::OwnerOnlyTransfer: return "Only the owner can transfer the server";
        case C::OwnerOnlySetting: return "Only the server owner can change this";
        case C::SignedIn: return "Signed in";
        case C::ResetCodeSent: return "If that email is registered, a code is on its way";
        case C::PasswordReset: return "Password updated \u2014 sign in with the new one";
        case C::VerificationCodeSent: return "Verification code sent";
        case C::EmailVerified: return "Email verified";
        case C::LeftVoice: return "Left voice";
        case C::JoinedVoice: return "Joined voice \u2014 mesh connecting";
        case C::SupportChatOpened: return "Support chat opened";
        case C::ReportedToStaff: return "Reported to staff";
        case C::CopiedToClipboard: return "Copied to clipboard";
        case C::MessageUpdated: return "Message updated";
        case C::PeerClearedChat: return "Peer cleared this chat";
        case C::RoleCreated: return "Role created";
        case C::RoleUpdated: return "Role updated";
        case C::SessionsRevoked: return "Sessions revoked";
        case C::BanUpdated: return "Ban updated";
        case C::MuteUpdated: return "Mute updated";
        case C::BotCreated: return "Bot created";
        case C::BotInvited: return "Bot invited to server";
        case C::BotDeleted: return "Bot deleted";
        case C::PrivacyUpdated: return "Privacy updated";
        case C::HistoryStorageOn: return "Chat history storage: ON";
        case C::HistoryStorageOff: return "Chat history storage: OFF (ephemeral)";
        case C::ActivitySharingOn: return "App activity sharing on";
        case C::ActivitySharingOff: return "App activity sharing off";
        case C::PaddingOn: return "Message padding on \u2014 lengths hidden";
        case C::PaddingOff: return "Message padding off \u2014 the server can see lengths";
        case C::ChatHistoryOn: return "This chat: history ON";
        case C::ChatHistoryOff: return "This chat: history OFF";
    }
    return {};
}

// The words a missed call says without a name, and a server named by neither.
constexpr std::string_view missed_call = "Missed call";
constexpr std::string_view unnamed_server = "the server";

}  // namespace

std::string toast_text(const Toast& toast) {
    const std::string_view pattern = toast_pattern(toast.cause);
    if (pattern.empty()) return toast.detail;
    if (toast.cause == C::MissedCall && toast.name.empty()) return std::string(missed_call);
    const std::string server = toast.name.empty() ? std::string(unnamed_server) : "\"" + toast.name + "\"";
    const std::string count = std::to_string(toast.count);
    return filled(pattern, {{"{name}", toast.name}, {"{server}", server}, {"{n}", count}, {"{detail}", toast.detail}});
}

std::span<const std::string_view> toast_catalogue() {
    static const Rows rows = [] {
        Rows all;
        add_each(all, every_value<last_cause>(), toast_pattern);
        add(all, missed_call);
        return all;
    }();
    return rows.views;
}

}  // namespace quorvane::status
