// What each toast says, made from its cause, and the catalogue of the toasts' words that the
// visible-lines test reads.
#include "state/toast_lines.hpp"

#include <regex>
#include <set>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "state/app_state.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
using TC = q::ToastCause;

namespace {

// A catalogue row as the visible-lines test reads it: each placeholder stands for some text.
std::regex toast_row(std::string_view row) {
    static const std::regex placeholder(R"(\\\{[a-z]+\\\})");
    const std::string escaped = std::regex_replace(std::string(row), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    return std::regex("^" + std::regex_replace(escaped, placeholder, ".+") + "$");
}

const struct Case {
    q::Toast toast;
    const char* says;
} toast_cases[] = {
    {q::said_toast(TC::SignedOutHereOnly, "Network error"), "Signed out here, but the server could not end the session: Network error"},
    {q::counted_toast(TC::RequestsUpdated, 3), "Updated 3 request(s)"},
    {q::counted_toast(TC::MemberMutedFor, 24), "Member muted for 24h"},
    {TC::MemberUnmuted, "Member unmuted"},
    {q::said_toast(TC::FriendRequestFailed, "Nope"), "Could not send the friend request: Nope"},
    {q::said_toast(TC::BlockFailed, "Nope"), "Could not block the user: Nope"},
    {q::named_toast(TC::ServerDeleted, "Ops"), "Deleted \"Ops\""},
    {TC::ServerDeleted, "Deleted the server"},
    {q::named_toast(TC::NoLongerMember, "Ops"), "You are no longer a member of \"Ops\""},
    {TC::NoLongerMember, "You are no longer a member of the server"},
    {q::named_toast(TC::UrlSet, "ops"), "URL set: /ops"},
    {q::named_toast(TC::UpdateReady, "1.4.0"), "Update ready (v1.4.0) \u2014 installs on next restart"},
    {q::said_toast(TC::TrayUnavailable, "no host"), "Tray icon unavailable (no host) \u2014 closing will quit"},
    {q::named_toast(TC::MissedCall, "Ann"), "Missed call from Ann"},
    {TC::MissedCall, "Missed call"},
    {q::counted_toast(TC::SessionsSignedOut, 0), "Signed out 0 other session(s)"},
    {TC::FriendRequestSent, "Friend request sent"},
    {TC::FriendRequestUpdated, "Friend request updated"},
    {TC::RequestCancelled, "Request cancelled"},
    {TC::UserBlocked, "User blocked"},
    {TC::AddedToFavorites, "Added to favorites"},
    {TC::RemovedFromFavorites, "Removed from favorites"},
    {TC::ChannelsNotWiped, "Server channels can't be wiped this way"},
    {TC::LocalCachesCleared, "Local caches cleared"},
    {TC::Verified, "Verified \u2014 the safety codes match"},
    {TC::NotVerified, "Not verified \u2014 the codes don't match"},
    {TC::PasswordChanged, "Password changed"},
    {TC::ChannelRenamed, "Channel renamed"},
    {TC::ChannelMuted, "Channel muted for 1h"},
    {TC::ChannelUnmuted, "Channel unmuted"},
    {TC::DeadLink, "That server link is no longer valid"},
    {TC::ServerJoined, "Joined server"},
    {TC::ServerCreated, "Server created"},
    {TC::ServerNameUpdated, "Server name updated"},
    {TC::InviteCodeRegenerated, "Invite code regenerated"},
    {TC::ServerIconUpdated, "Server icon updated"},
    {TC::ServerIconRemoved, "Server icon removed"},
    {TC::UrlCleared, "Custom URL cleared"},
    {TC::InviteCodeCopied, "Invite code copied"},
    {TC::InviteLinkCopied, "Invite link copied"},
    {TC::OwnerOnlyDescription, "Only the server owner can edit the description"},
    {TC::OwnerOnlyTransfer, "Only the owner can transfer the server"},
    {TC::OwnerOnlySetting, "Only the server owner can change this"},
    {TC::SignedIn, "Signed in"},
    {TC::ResetCodeSent, "If that email is registered, a code is on its way"},
    {TC::PasswordReset, "Password updated \u2014 sign in with the new one"},
    {TC::VerificationCodeSent, "Verification code sent"},
    {TC::EmailVerified, "Email verified"},
    {TC::LeftVoice, "Left voice"},
    {TC::JoinedVoice, "Joined voice \u2014 mesh connecting"},
    {TC::SupportChatOpened, "Support chat opened"},
    {TC::ReportedToStaff, "Reported to staff"},
    {TC::CopiedToClipboard, "Copied to clipboard"},
    {TC::MessageUpdated, "Message updated"},
    {TC::PeerClearedChat, "Peer cleared this chat"},
    {TC::RoleCreated, "Role created"},
    {TC::RoleUpdated, "Role updated"},
    {TC::SessionsRevoked, "Sessions revoked"},
    {TC::BanUpdated, "Ban updated"},
    {TC::MuteUpdated, "Mute updated"},
    {TC::BotCreated, "Bot created"},
    {TC::BotInvited, "Bot invited to server"},
    {TC::BotDeleted, "Bot deleted"},
    {TC::PrivacyUpdated, "Privacy updated"},
    {TC::HistoryStorageOn, "Chat history storage: ON"},
    {TC::HistoryStorageOff, "Chat history storage: OFF (ephemeral)"},
    {TC::ActivitySharingOn, "App activity sharing on"},
    {TC::ActivitySharingOff, "App activity sharing off"},
    {TC::PaddingOn, "Message padding on \u2014 lengths hidden"},
    {TC::PaddingOff, "Message padding off \u2014 the server can see lengths"},
    {TC::ChatHistoryOn, "This chat: history ON"},
    {TC::ChatHistoryOff, "This chat: history OFF"},
};

// Said wholly in the words of another part: no row of the toasts' own.
const q::Toast toasts_said_elsewhere[] = {
    q::said_toast(TC::StoreNotice, "Could not read a.json: it was kept as a.json.unreadable"),
    q::said_toast(TC::ShareSourcesNotice, "Windows cannot be shared here"),
    q::said_toast(TC::Failed, "Message is not pinned"),
    q::said_toast(TC::ChatCleared, "Chat cleared (server + local caches)"),
    q::said_toast(TC::VoiceRefused, "Voice room is full"),
};

}  // namespace

TEST(ToastLines, EachToastSaysItsWords) {
    for (const auto& c : toast_cases) EXPECT_EQ(q::status::toast_text(c.toast), c.says);
    for (const auto& t : toasts_said_elsewhere) EXPECT_EQ(q::status::toast_text(t), t.detail);
    // What a name or a detail brings in stays as it came, placeholders and all.
    EXPECT_EQ(q::status::toast_text(q::named_toast(TC::ServerDeleted, "{n} {detail}")), "Deleted \"{n} {detail}\"");
    EXPECT_EQ(q::status::toast_text(q::said_toast(TC::TrayUnavailable, "{name}")),
              "Tray icon unavailable ({name}) \u2014 closing will quit");
}

// Every toast with words of its own says a row of the catalogue, and every row is said by one
// of them: the catalogue is what the toasts say, no more.
TEST(ToastLines, TheCatalogueIsWhatTheToastsSay) {
    std::vector<std::pair<std::string_view, std::regex>> rows;
    for (const auto row : q::status::toast_catalogue()) rows.emplace_back(row, toast_row(row));
    std::set<std::string_view> said;
    for (const auto& c : toast_cases) {
        SCOPED_TRACE(c.says);
        std::size_t matched = 0;
        for (const auto& [row, pattern] : rows)
            if (std::regex_match(std::string(c.says), pattern)) {
                ++matched;
                said.insert(row);
            }
        EXPECT_GE(matched, 1u);
    }
    for (const auto& [row, pattern] : rows) EXPECT_TRUE(said.contains(row)) << row << " is said by no toast";
    // No row is a bare placeholder that would let any text through.
    for (const auto& [row, pattern] : rows) EXPECT_FALSE(std::regex_match("read failed: end of stream", pattern)) << row;
}

// The toast shown is the cause's words, and the same toast raised again is not queued twice.
TEST(ToastLines, AToastShowsItsCausesWords) {
    q::AppState s;
    s.set_toast(q::named_toast(TC::MissedCall, "Ann"), true);
    s.set_toast(TC::CopiedToClipboard);
    s.set_toast(q::named_toast(TC::MissedCall, "Ann"));
    EXPECT_EQ(q::testing::shown_toast(s), "Missed call from Ann");
    ASSERT_EQ(s.toast.waiting.size(), 1u);
    EXPECT_EQ(q::status::toast_text(s.toast.waiting.front().toast), "Copied to clipboard");
}
