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
#include "platform/voice_note_recorder.hpp"

namespace quorvane {

namespace job {
//! An attachment to upload before the send, under the file name the backend keeps.
struct Upload {
    std::vector<std::uint8_t> bytes;
    std::string file_name;
};
//! The encrypted history copy of a direct message: "messages:send" with `encrypted` true,
//! after uploading the encrypted attachment when there is one. Ends with `MessageSent`.
struct SendHistoryCopy {
    client::ApiHandle client;
    std::string token;
    std::string conversation_id;
    std::string body;
    std::optional<Upload> attachment;
};
//! A new message of a group, channel or other conversation. Ends with `MessageSent`.
struct SendMessage {
    client::ApiHandle client;
    std::string token;
    std::string conversation_id;
    std::string body;
    bool encrypted = false;
    std::optional<Upload> attachment;
    std::optional<std::string> reply_to;
};
//! "messages:edit"; ends with `MessageEdited`.
struct EditMessage {
    client::ApiHandle client;
    std::string token;
    std::string message_id;
    std::string body;
};
//! "messages:remove", or "messages:purge" when `permanent`; ends with `MessageDeleted` or
//! `MessagePurged`.
struct RemoveMessage {
    client::ApiHandle client;
    std::string token;
    std::string message_id;
    bool permanent = false;
};
//! "messages:pinMessage" or "messages:unpinMessage"; ends with `PinChangeDone`.
struct PinMessage {
    client::ApiHandle client;
    std::string token;
    std::string message_id;
    bool pin = true;
};
//! "messages:toggleReaction"; ends with `ReactionToggled`.
struct ToggleReaction {
    client::ApiHandle client;
    std::string token;
    std::string message_id;
    std::string emoji;
};
//! "messages:clearConversation" until the backend says it is done; ends with `ChatCleared`.
struct ClearConversation {
    client::ApiHandle client;
    std::string token;
    std::string conversation_id;
};
//! "messages:list" for the conversation's newest page; ends with `SentChecked`.
struct CheckSent {
    client::ApiHandle client;
    std::string token;
    std::string conversation_id;
};
//! "reports:reportMessage"; ends with `ReportMessageDone`.
struct ReportMessage {
    client::ApiHandle client;
    std::string token;
    std::string message_id;
    std::string body;
    std::string reason;
};
//! "messages:search" with the query as typed; ends with `MessageSearchResult` for that query.
struct SearchMessages {
    client::ApiHandle client;
    std::string token;
    std::string query;
};
//! The message sound (unless `sound` is false) and a desktop notification; ends with
//! `NotificationShown`.
//! The image file dialog for the composer's attachment.
struct PickAttachmentImage { platform::DesktopHandle desktop; };
struct Notify {
    std::string summary;
    std::string body;
    bool sound = true;
};
//! Opens the microphone for a voice note on a blocking thread and puts the recorder into the
//! slot; ends with `MainViewBlockingResult1`. The ticket tells a stop that this start is under way.
struct StartVoiceNote {
    platform::AudioHostHandle audio;
    std::optional<std::string> input_device;
    std::shared_ptr<platform::VoiceNoteSlot> slot;
    std::shared_ptr<platform::VoiceNoteSlot::Ticket> ticket;
};
//! Takes the recorder out of the slot, stops it and makes the WAV file; ends with
//! `MainViewBlockingResult2`.
struct FinishVoiceNote { std::shared_ptr<platform::VoiceNoteSlot> slot; };
}  // namespace job

using MessageJob = std::variant<job::SendHistoryCopy, job::SendMessage, job::EditMessage, job::RemoveMessage,
                                job::PinMessage, job::ToggleReaction, job::ClearConversation, job::ReportMessage,
                                job::CheckSent, job::Notify, job::SearchMessages, job::PickAttachmentImage,
                                job::StartVoiceNote, job::FinishVoiceNote>;

}  // namespace quorvane
