#pragma once
// The handlers of the messages area, by concern: the composer and sending, the actions on
// messages and on the chat.
#include <span>

#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/msg/crypto.hpp"
#include "state/msg/messages.hpp"
#include "state/msg/picked_image.hpp"

namespace quorvane::update {

inline constexpr std::size_t max_message_scalars = 4000;
//! The body that marks a voice note: U+0001, "QUORVANE_VOICE_NOTE", U+0001.
inline constexpr std::string_view voice_note_marker = "\x01QUORVANE_VOICE_NOTE\x01";

Effect composer_text_changed(AppState& state, std::string text);
Effect mention_picked(AppState& state, const std::string& name);
Effect attachment_picked(AppState& state, PickedImage image);
Effect submit_composer(AppState& state);
//! A direct message from the composer: over the live link with its echo, then the history copy.
Effect submit_direct(AppState& state, const std::string& text);
//! `maybe_sent`: the request went out and its reply was lost; the composer says so and keeps
//! the text, and sending the same text again first looks whether the backend holds it.
Effect message_sent(AppState& state, std::optional<std::string> error, bool maybe_sent = false);
//! How far back an own message of the same text counts as the one whose reply was lost.
inline constexpr std::int64_t resend_check_window_ms = 120'000;
//! The newest page read for such a second Send: the message is there (sent) or it goes now.
Effect sent_checked(AppState& state, msg::SentChecked m);
Effect message_edited(AppState& state, std::optional<std::string> error);
//! The encrypted history copy of a direct message that went over the live link: its outbox entry,
//! saved, and the copy sent when none is ahead of it (`direct_body_sealed` stores what the job
//! sealed); none when history is not stored.
Effect history_copy_effect(AppState& state, const std::string& text, const std::optional<ComposerAttachment>& attachment);
//! Entries a stopped run left in the outbox, shown in their places as the messages the user
//! wrote, until their copies are stored.
void show_outbox_entries(AppState& state, std::span<const crypto::OutboxEntry> entries);

//! Voice notes: the record press (once while recording), the start's outcome, the stop that
//! asks for the recording, the recording as the composer's attachment (at most 5 MiB), and
//! playing a fetched note.
Effect start_voice_note(AppState& state);
Effect voice_note_started(AppState& state, std::optional<api::DeviceFailure> failure);
Effect stop_voice_note(AppState& state);
Effect voice_note_finished(AppState& state, std::optional<std::vector<std::uint8_t>> wav);
Effect play_cached_sound(AppState& state, const std::string& media_key);

void update_mention_suggestions(AppState& state);
//! In a conversation with a lifetime, the others' messages older than it leave the list.
void hide_expired_messages(AppState& state);
//! `hide_expired_messages`, then a `DeleteMessage` for each of the user's own expired messages
//! not asked for before.
std::vector<Effect> expire_messages(AppState& state);
//! "Clear chat" in the open conversation (not a server channel's): the local part at once, the
//! backend's history by a job, and the peer's copy when its live link is up and trusted.
Effect clear_chat(AppState& state);
//! The backend's answer to a clear: its text as the toast, and what reached the chat meanwhile
//! goes too.
Effect chat_cleared(AppState& state, msg::ChatCleared m);
//! The local part of clearing one chat: its stored history and media, its peer's decrypt cache
//! and live messages, and while it is open its page and the composer. Other conversations keep
//! everything.
//! Gives the job that removes the chat's files.
Effect clear_local_chat(AppState& state, const std::string& conversation_id);
//! The open group conversation's page that waited for the vault, shown with the keys it holds.
Effect show_page_waiting_for_vault(AppState& state);
//! A direct conversation's page or pinned messages, decrypted by their job: shown when they are
//! still the newest asked for in the open conversation.
Effect direct_page_decrypted(AppState& state, msg::DirectPageDecrypted m);
//! The history copy of a direct message or edit, encrypted by its job: stored now, or the
//! failure in the error line.
Effect direct_body_sealed(AppState& state, msg::DirectBodySealed m);

}  // namespace quorvane::update
