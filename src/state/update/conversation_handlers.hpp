#pragma once
// The conversation and message list deliveries, reduced by their own areas' files.
#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/msg/results.hpp"

namespace quorvane::update {

Effect conversations_loaded(AppState& state, msg::ConversationsLoaded m);
Effect messages_loaded(AppState& state, msg::MessagesLoaded m);
//! Takes off the typing line whoever wrote a message in the last `typing_gone_window`.
void drop_typists_who_wrote(ConversationsState& c, MonoClock::time_point now);
Effect pinned_messages_loaded(AppState& state, msg::PinnedMessagesLoaded m);
//! A group key arrived: the open conversation it belongs to is decrypted again, and the
//! attachments it unlocked are fetched.
Effect group_key_arrived(AppState& state, const std::string& conversation_id);
//! Removes the live messages (echoes and messages received over a link) that a delivered page
//! now holds; the others keep their order.
void drop_matched_live_messages(std::vector<api::Message>& live, const std::vector<api::Message>& delivered);
//! A group-key failure as the open conversation shows it.
void group_key_failed(AppState& state, const std::string& error);

}  // namespace quorvane::update
