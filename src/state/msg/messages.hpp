#pragma once
// Message and composer messages: the conversation view's actions on the composer and on
// messages, and the results of their calls. A result without a value carries the error text,
// none on success.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "records/device_failure.hpp"
#include "records/message_records.hpp"
#include "state/area_variant.hpp"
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
struct ReportMessageDone { std::optional<std::string> error; };
struct MainViewInput4Changed { std::string media_key; };  // the image viewer opens
struct CloseImageViewer {};                                  // the image viewer closes
struct PinMessage { std::string message_id; };
struct UnpinMessage { std::string message_id; };
struct PinChangeDone { std::optional<std::string> error; };
//! The list reached its top: the page before its oldest message is asked for.
struct LoadOlderMessages {};
//! The line's Retry after the open conversation's page failed: ask for it now.
struct RetryMessagesPage {};
//! That page, oldest first, for the messages before `before` (a time in ms), or why not.
struct OlderMessagesLoaded {
    std::string conversation_id;
    std::int64_t before = 0;
    std::expected<std::vector<api::Message>, std::string> page;
};

// The composer.
struct MainViewInput2Changed { std::string text; };  // the composer's text
struct MainViewInput3Changed { std::string name; };  // a picked mention suggestion
struct PickAttachmentImage {};  // the image file dialog for the attachment
struct AttachmentImagePicked { PickedImage image; };
struct RemoveAttachment {};  // drop the attachment
struct SubmitComposer {};
//! `maybe_sent`: the request went out and its reply was lost, so the backend may hold it.
struct MessageSent {
    std::optional<std::string> error;
    bool maybe_sent = false;
};
//! The backend's answer to the history copy of the outbox entry `copy_id`: none, or why it did
//! not take it (a lost answer counts as not taken: the copy is tried again and shows once).
struct HistoryCopySent {
    std::string copy_id;
    std::optional<std::string> error;
    //! The backend refused it for good (a 4xx answer other than a timeout or too many requests):
    //! trying again would meet the same answer, which `error` holds in the backend's words.
    bool refused = false;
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
    std::expected<std::vector<api::Message>, std::string> page;
};

// Actions on messages and on the chat.
struct MessageMenuAction {  // start editing
    std::string message_id;
    std::string text;
    bool encrypted = false;
};
struct StopEditing {};  // cancel editing
struct MessageEdited { std::optional<std::string> error; };
struct ReplyToMessage {  // start a reply
    std::string message_id;
    std::string author;
    std::string text;
};
struct DropReplyTarget {};  // cancel the reply
struct DeleteMessage { std::string message_id; };
struct MessageDeleted { std::optional<std::string> error; };
struct PurgeMessage { std::string message_id; };
struct MessagePurged { std::optional<std::string> error; };
struct CopyText { std::string text; };
struct ToggleReaction {
    std::string message_id;
    std::string emoji;
};
struct ReactionToggled {
    std::string message_id;
    std::string emoji;
    std::optional<std::string> error;
};
struct ToggleClearChatConfirm {};  // the clear-chat confirmation
struct ClearChat {};
//! Names the conversation it cleared: the user may have opened another one meanwhile.
struct ChatCleared {
    std::string conversation_id;
    std::expected<std::string, std::string> result;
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
