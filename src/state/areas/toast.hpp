#pragma once
// What a toast says: the cause a reducer raises, never the text. The words are made in one place
// (state/toast_lines.cpp), from the cause and the name, count or words it carries.
#include <cstdint>
#include <string>

namespace quorvane {

enum class ToastCause : std::uint8_t {
    // Said in the words of another part: `detail` as it came.
    StoreNotice,         // a store that could not be read or written, in its own words
    ShareSourcesNotice,  // a kind of screen-share source that cannot be offered here
    Failed,              // a request that failed, in its failure's words
    ChatCleared,         // the clear's summary, as its task counted it
    MemberMuted,         // a member's mute or unmute, as its task said it
    VoiceRefused,        // a refused join or leave of a voice room, as the room's line says it
    // Said with a name, a count or a failure's words.
    SignedOutHereOnly,   // `detail` why the server did not end the session
    RequestsUpdated,     // `count` friend requests answered at once
    FriendRequestFailed,  // `detail` the failure's words
    BlockFailed,          // `detail` the failure's words
    ServerDeleted,       // `name` the server's, empty when not known
    NoLongerMember,      // `name` the server's, empty when not known
    UrlSet,              // `name` the server's new custom address
    UpdateReady,         // `name` the version downloaded
    TrayUnavailable,     // `detail` why
    MissedCall,          // `name` the caller's, empty when not known
    SessionsSignedOut,   // `count` the other sessions signed out
    // Fixed words.
    FriendRequestSent,
    FriendRequestUpdated,
    RequestCancelled,
    UserBlocked,
    AddedToFavorites,
    RemovedFromFavorites,
    ChannelsNotWiped,
    LocalCachesCleared,
    Verified,
    NotVerified,
    PasswordChanged,
    ChannelRenamed,
    ChannelMuted,
    ChannelUnmuted,
    DeadLink,
    ServerJoined,
    ServerCreated,
    ServerNameUpdated,
    InviteCodeRegenerated,
    ServerIconUpdated,
    ServerIconRemoved,
    UrlCleared,
    InviteCodeCopied,
    InviteLinkCopied,
    OwnerOnlyDescription,
    OwnerOnlyTransfer,
    OwnerOnlySetting,
    SignedIn,
    ResetCodeSent,
    PasswordReset,
    VerificationCodeSent,
    EmailVerified,
    LeftVoice,
    JoinedVoice,
    SupportChatOpened,
    ReportedToStaff,
    CopiedToClipboard,
    MessageUpdated,
    PeerClearedChat,
    RoleCreated,
    RoleUpdated,
    SessionsRevoked,
    BanUpdated,
    MuteUpdated,
    BotCreated,
    BotInvited,
    BotDeleted,
    PrivacyUpdated,
    HistoryStorageOn,
    HistoryStorageOff,
    ActivitySharingOn,
    ActivitySharingOff,
    PaddingOn,
    PaddingOff,
    ChatHistoryOn,
    ChatHistoryOff,
};

struct Toast {
    Toast(ToastCause c) : cause(c) {}  // not explicit: a fixed toast is raised by its cause alone
    ToastCause cause;
    std::string name{};
    std::uint64_t count = 0;
    //! Words from elsewhere: a failure's (until the areas carry the failure itself), a store's.
    std::string detail{};
    bool operator==(const Toast&) const = default;
};

inline Toast named_toast(ToastCause cause, std::string name) {
    Toast t{cause};
    t.name = std::move(name);
    return t;
}
inline Toast counted_toast(ToastCause cause, std::uint64_t count) {
    Toast t{cause};
    t.count = count;
    return t;
}
inline Toast said_toast(ToastCause cause, std::string detail) {
    Toast t{cause};
    t.detail = std::move(detail);
    return t;
}

}  // namespace quorvane
