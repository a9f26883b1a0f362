#pragma once
// Message and composer messages: the conversation view's actions on the composer and on
// messages, and the results of their calls. A result without a value carries the call's failure,
// none on success.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/client/failure.hpp"
#include "records/device_failure.hpp"
#include "records/message_records.hpp"
#include "state/area_variant.hpp"
#include "state/areas/chat_line.hpp"
#include "state/msg/picked_image.hpp"

namespace quorvane {

namespace msg {
//! The user's typing signal went out; a failure is not shown either.
struct TypingSent {};
//! A desktop notice was handed on; nothing to show.
struct NotificationShown {};

// The message list.
struct ToggleConversationOverlay {};
struct MainViewInput1Changed { std::string message_id; };  // the report menu opens
struct CloseReportMenu {};                                 // the report menu closes
struct ReportMessage {
    std::string message_id;
    std::string body;
    std::string reason;  // "spam", "harassment", "illegal_content" or "other"
};
struct ReportMessageDone { std::optional<client::Failure> error; };
struct MainViewInput4Changed { std::string media_key; };  // the image viewer opens
struct CloseImageViewer {};                                  // the image viewer closes
struct PinMessage { std::string message_id; };
struct UnpinMessage { std::string message_id; };
//! A pin (`pin`) or an unpin answered: none, or why not.
struct PinChangeDone {
    std::optional<client::Failure> error;
    bool pin = true;
};
//! The list reached its top: the page before its oldest message is asked for.
struct LoadOlderMessages {};
//! The line's Retry after the open conversation's page failed: ask for it now.
struct RetryMessagesPage {};
//! That page, oldest first, for the messages before `before` (a time in ms), or why not.
struct OlderMessagesLoaded {
    std::string conversation_id;
    std::int64_t before = 0;
    std::expected<std::vector<api::Message>, client::Failure> page;
};

// The composer.
struct MainViewInput2Changed { std::string text; };  // the composer's text
struct MainViewInput3Changed { std::string name; };  // a picked mention suggestion
struct PickAttachmentImage {};  // the image file dialog for the attachment
struct AttachmentImagePicked { PickedImage image; };
struct RemoveAttachment {};  // drop the attachment
struct SubmitComposer {};
//! `maybe_sent`: the send itself went out and its reply was lost, so the backend may hold it (an
//! attachment's upload whose reply was lost sent no message).
struct MessageSent {
    std::optional<client::Failure> error;
    bool maybe_sent = false;
};
//! The backend's answer to the history copy of the outbox entry `copy_id`: none, or why it did
//! not take it (a lost answer counts as not taken: the copy is tried again and shows once; a 4xx
//! refusal other than a timeout or too many requests is for good).
struct HistoryCopySent {
    std::string copy_id;
    std::optional<client::Failure> error;
};
//! The outbox's back-off ran out: its oldest copy is tried again.
struct RetryOutbox {};
//! The user asks for the copy the backend refused to be sent again, from its row.
struct RetryOutboxCopy { std::string copy_id; };
//! The user gives up the message whose copy the backend refused, from its row.
struct RemoveOutboxCopy { std::string copy_id; };
//! The conversation's newest page, read before a send whose reply was lost is tried again.
struct SentChecked {
    std::string conversation_id;
    std::expected<std::vector<api::Message>, client::Failure> page;
};

// Actions on messages and on the chat.
struct MessageMenuAction {  // start editing
    std::string message_id;
    std::string text;
    bool encrypted = false;
};
struct StopEditing {};  // cancel editing
struct MessageEdited { std::optional<client::Failure> error; };
struct ReplyToMessage {  // start a reply
    std::string message_id;
    std::string author;
    std::string text;
};
struct DropReplyTarget {};  // cancel the reply
struct DeleteMessage { std::string message_id; };
struct MessageDeleted { std::optional<client::Failure> error; };
struct PurgeMessage { std::string message_id; };
struct MessagePurged { std::optional<client::Failure> error; };
struct CopyText { std::string text; };
struct ToggleReaction {
    std::string message_id;
    std::string emoji;
};
struct ReactionToggled {
    std::string message_id;
    std::string emoji;
    std::optional<client::Failure> error;
};
struct ToggleClearChatConfirm {};  // the clear-chat confirmation
struct ClearChat {};
//! Why a clear of the server's history stopped short: the call's failure, or none when the
//! passes ran out with the backend still not done.
struct ClearFailed {
    std::optional<client::Failure> failure;
    ClearStopped stopped{};
};
//! Names the conversation it cleared: the user may have opened another one meanwhile. The
//! messages the server removed, or why it stopped.
struct ChatCleared {
    std::string conversation_id;
    std::expected<std::uint64_t, ClearFailed> result;
};

// Voice notes: recording from the composer, and playing a received one.
struct StartVoiceNote {};  // start recording
//! The recorder started (none) or could not (its error text).
//! Why the microphone did not open for the note; none once it records.
struct VoiceNoteStarted { std::optional<api::DeviceFailure> error; };
struct StopVoiceNote {};  // stop and attach
//! The recording as a WAV file; none when nothing was recorded.
struct VoiceNoteFinished { std::optional<std::vector<std::uint8_t>> wav; };
struct PlayCachedSound { std::string media_key; };
}  // namespace msg

using MessagesMsgVariant =
           std::variant<msg::TypingSent, msg::NotificationShown, msg::ToggleConversationOverlay, msg::MainViewInput1Changed,
                        msg::CloseReportMenu, msg::ReportMessage, msg::ReportMessageDone, msg::MainViewInput4Changed,
                        msg::CloseImageViewer, msg::PinMessage, msg::UnpinMessage, msg::PinChangeDone,
                        msg::MainViewInput2Changed, msg::MainViewInput3Changed, msg::PickAttachmentImage, msg::AttachmentImagePicked,
                        msg::RemoveAttachment, msg::SubmitComposer, msg::MessageSent, msg::HistoryCopySent, msg::RetryOutbox, msg::SentChecked,
                        msg::RetryOutboxCopy, msg::RemoveOutboxCopy,
                        msg::LoadOlderMessages, msg::RetryMessagesPage, msg::OlderMessagesLoaded,
                        msg::MessageMenuAction, msg::StopEditing, msg::MessageEdited, msg::ReplyToMessage,
                        msg::DropReplyTarget, msg::DeleteMessage, msg::MessageDeleted, msg::PurgeMessage, msg::MessagePurged,
                        msg::CopyText, msg::ToggleReaction, msg::ReactionToggled, msg::ToggleClearChatConfirm, msg::ClearChat,
                        msg::ChatCleared,
                        msg::StartVoiceNote, msg::VoiceNoteStarted, msg::StopVoiceNote,
                        msg::VoiceNoteFinished, msg::PlayCachedSound>;
using MessagesMsg = AreaVariant<MessagesMsgVariant>;

}  // namespace quorvane
