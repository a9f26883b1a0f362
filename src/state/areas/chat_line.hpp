#pragma once
// Why the open conversation's line speaks: the cause a reducer sets, never the text. The texts are
// made in one place (state/chat_lines.cpp), from the cause and what the state knows when shown.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "records/device_failure.hpp"

namespace quorvane {

enum class ChatCause : std::uint8_t {
    SendFailed,            // the backend did not take a message; `detail` its words
    ClearHistoryFailed,    // the backend kept the history a clear should have removed; `detail` why
    VerificationNotSaved,  // `detail` why
    OlderPageFailed,       // `detail` why
    SendUnchecked,         // whether a lost send arrived could not be looked up; `detail` why
    MaybeSent,             // a send whose reply was lost
    EditKeyNotReady,       // an edit of a group message before the group key is here
    SendKeyNotReady,       // a send that waits in the composer for the group key
    WaitingForKey,         // the key only another member's device can give
    GroupEncryption,       // getting the group key failed; `detail` why
    EditNotEncrypted,      // `detail`, when given, why
    NotEncrypted,
    AttachmentTooLarge,
    MessageTooLong,
    LinkNotRunning,        // no live link to send over
    KeyChanged,            // the peer's key is not the verified one
    PeerOffline,           // the backend says the peer is away; `detail` their name
    LinkLine,              // what went wrong with the live link; `detail` the peer's id
    OutboxFull,
    ShareStopped,          // the screen share ended: why is `ScreenShareState::stopped_why`
    StreamAudioMuted,      // the peer muted the sound of this side's stream
    RoomFailed,            // the voice room failed: `VoiceState::room_failure`
    CallEnded,             // the call's end, said as the calls area knows it
    LinkNotReady,          // a send while the live link is not up; `detail` the peer's id
    CopyNotTaken,          // a direct message's stored copy the backend did not take; kept, tried again
    PageFailed,            // the open conversation's page did not come; `page` why (Retry asks again)
    EditFailed,            // the backend did not take an edit; `detail` its words
    DeleteFailed,          // `detail` the backend's words
    PurgeFailed,           // a delete for good; `detail` the backend's words
    ReportFailed,          // `detail` the backend's words
    ReactionFailed,        // a reaction added or taken back; `detail` the backend's words
    DirectNotOpened,       // the direct conversation with a friend; `detail` the backend's words
    SupportNotOpened,      // the support chat; `detail` the backend's words
    MuteFailed,            // a channel's mute; `detail` the backend's words
    UnmuteFailed,          // `detail` the backend's words
    HistorySettingFailed,  // the chat's own history switch; `detail` the backend's words
    CopyNotSealed,         // a message sent over the live link whose copy for the server could not be sealed
    CopyPeerHasNoKey,      // as CopyNotSealed, as the friend published no key to seal it for
    OwnKeyUnreadable,      // this account's key for secure links; `detail` why
    VoiceNoteDevice,       // the microphone of a voice note did not open: `device`
    KeyNew,                // a friend not verified published another key; `detail` their id
    KeyElsewhere,          // another computer of the account signed in later (`CryptoState::key_elsewhere`)
};

//! Why the open conversation's page did not come (`ChatCause::PageFailed`).
enum class PageFailure : std::uint8_t {
    NoAnswer,    // no answer, or one cut off or stalled on its way
    Refused,     // the backend refused the request
    TooLarge,    // the answer was longer than the client reads
    Unreadable,  // an answer came that could not be read
    NotAsked,    // the request could not be made
};
struct ChatLine {
    ChatLine(ChatCause c, std::string d = {}) : cause(c), detail(std::move(d)) {}
    explicit ChatLine(PageFailure p) : cause(ChatCause::PageFailed), page(p) {}
    explicit ChatLine(api::DeviceFailure f) : cause(ChatCause::VoiceNoteDevice), device(std::move(f)) {}
    ChatCause cause;
    std::string detail;
    api::DeviceFailure device{};
    PageFailure page{};
    bool operator==(const ChatLine&) const = default;
};

inline bool is_cause(const std::optional<ChatLine>& line, ChatCause cause) { return line && line->cause == cause; }

}  // namespace quorvane
