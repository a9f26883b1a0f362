#pragma once
// The conversation and message list deliveries, reduced by their own areas' files.
#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane::update {

Effect conversations_loaded(AppState& state, msg::ConversationsLoaded m);
Effect messages_loaded(AppState& state, msg::MessagesLoaded m);
Effect pinned_messages_loaded(AppState& state, msg::PinnedMessagesLoaded m);
//! A group key arrived: the open conversation it belongs to is decrypted again.
void group_key_arrived(AppState& state, const std::string& conversation_id);
//! A group-key failure as the open conversation shows it.
void group_key_failed(AppState& state, const std::string& error);

}  // namespace quorvane::update
