#pragma once
// The handlers of the messages area, by concern: the composer and sending, the actions on
// messages and on the chat.
#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane::update {

inline constexpr std::size_t max_message_scalars = 4000;

Effect composer_text_changed(AppState& state, std::string text);
Effect mention_picked(AppState& state, const std::string& name);
Effect attachment_picked(AppState& state, PickedImage image);
Effect submit_composer(AppState& state);
Effect message_sent(AppState& state, std::optional<std::string> error);
Effect message_edited(AppState& state, std::optional<std::string> error);
//! The encrypted history copy of a direct message that went over the live link, as the
//! backend task that stores it; none when history is not stored. Also raises the error line.
Effect history_copy_effect(AppState& state, const std::string& text, const std::optional<ComposerAttachment>& attachment);

void update_mention_suggestions(AppState& state);
//! In a conversation with a lifetime, the others' messages older than it leave the list.
void hide_expired_messages(AppState& state);
//! `hide_expired_messages`, then a `DeleteMessage` for each of the user's own expired messages
//! not asked for before.
std::vector<Effect> expire_messages(AppState& state);
//! The local part of clearing the open chat: its stored history, its decrypt cache, its page
//! and the composer. Other conversations keep everything.
void clear_local_chat(AppState& state);

}  // namespace quorvane::update
