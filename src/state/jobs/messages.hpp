#pragma once
// Task requests of the message actions. The reducer hands each send its body in final form
// (plain text or ciphertext); the tasks never encrypt.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/client/api_handle.hpp"
#include "platform/audio_input.hpp"
#include "platform/desktop.hpp"
#include "platform/desktop_notification.hpp"
#include "platform/voice_note_recorder.hpp"
#include "records/file_upload.hpp"
#include "state/area_variant.hpp"
#include "state/jobs/call.hpp"

namespace quorvane {

//! The single-call message actions (`job::Call`, read in src/tasks/message_tasks.cpp).
enum class MessageTask : std::uint8_t {
    EditMessage,     // "messages:edit"; `MessageEdited`
    RemoveMessage,   // "messages:remove"; `MessageDeleted`
    PurgeMessage,    // "messages:purge"; `MessagePurged`
    PinMessage,      // "messages:pinMessage"; `PinChangeDone`
    UnpinMessage,    // "messages:unpinMessage"; `PinChangeDone`
    ToggleReaction,  // "messages:toggleReaction" of the message `target_id`, emoji `value`; `ReactionToggled`
    ReportMessage,   // "reports:reportMessage"; `ReportMessageDone`
    SearchMessages,  // "messages:search" with the query as typed (`value`); `MessageSearchResult`
    CheckSent,       // "messages:list" for the newest page of `target_id`; `SentChecked`
    LoadOlder,       // "messages:list" of `target_id` before the time `value`; `OlderMessagesLoaded`
};

namespace job {
//! The encrypted history copy of a direct message, the outbox entry `copy_id`: "messages:send"
//! with `encrypted` true, after uploading the encrypted attachment when there is one. Ends with
//! `HistoryCopySent`.
struct SendHistoryCopy {
    client::ApiHandle client;
    std::string token;
    std::string conversation_id;
    std::string body;
    std::optional<api::FileUpload> attachment;
    std::string copy_id{};
};
//! A new message of a group, channel or other conversation. Ends with `MessageSent`.
struct SendMessage {
    client::ApiHandle client;
    std::string token;
    std::string conversation_id;
    std::string body;
    bool encrypted = false;
    std::optional<api::FileUpload> attachment;
    std::optional<std::string> reply_to;
};
//! "messages:clearConversation" until the backend says it is done; ends with `ChatCleared`.
struct ClearConversation {
    client::ApiHandle client;
    std::string token;
    std::string conversation_id;
};
//! The message sound (unless `sound` is false) and a desktop notification; ends with
//! `NotificationShown`.
//! The image file dialog for the composer's attachment.
struct PickAttachmentImage { platform::DesktopHandle desktop; };
struct Notify {
    std::string summary;
    std::string body;
    bool sound = true;
    std::optional<std::string> speaker{};  // the `output_device` setting the sound plays on
    platform::NotificationTarget opens{};  // what a click on it opens
    std::string tag{};                     // what it stands for while it lasts ("call"), or ""
    //! Neither sound nor notification: the ones shown with `tag` are taken back.
    bool withdraw = false;
};
//! Opens the microphone for a voice note on a blocking thread and puts the recorder into the
//! slot; ends with `VoiceNoteStarted`. The ticket tells a stop that this start is under way.
struct StartVoiceNote {
    platform::AudioHostHandle audio;
    std::optional<std::string> input_device;
    std::shared_ptr<platform::VoiceNoteSlot> slot;
    std::shared_ptr<platform::VoiceNoteSlot::Ticket> ticket;
};
//! Takes the recorder out of the slot, stops it and makes the WAV file; ends with
//! `VoiceNoteFinished`.
struct FinishVoiceNote { std::shared_ptr<platform::VoiceNoteSlot> slot; };
}  // namespace job

using MessageJobVariant = std::variant<job::Call<MessageTask>, job::SendHistoryCopy, job::SendMessage,
                                       job::ClearConversation, job::Notify, job::PickAttachmentImage,
                                       job::StartVoiceNote, job::FinishVoiceNote>;
//! Its copies, moves and destruction are compiled once, in jobs/messages.cpp.
using MessageJob = AreaVariant<MessageJobVariant>;

}  // namespace quorvane
