#pragma once
// The conversation and message list deliveries, reduced by their own areas' files.
#include <string_view>

#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/msg/conversations.hpp"
#include "state/msg/crypto.hpp"
#include "state/msg/messages.hpp"
#include "state/msg/results.hpp"

namespace quorvane::update {

Effect conversations_loaded(AppState& state, msg::ConversationsLoaded m);
//! The news of a channel that waited for its server's channels, told by the name they give it
//! (or the listed title when they no longer hold it); nothing when none waited for this server.
Effect notice_named(AppState& state, const msg::ChannelsLoaded& m);
//! The server of a channel whose news waited for its record: its channels are asked for next;
//! without one the news is told at once.
Effect notice_server_found(AppState& state, msg::ChannelServerFound m);
//! Marks the conversation on screen read when it has activity not yet marked.
Effect mark_shown_conversation_read(AppState& state);
Effect messages_loaded(AppState& state, msg::MessagesLoaded m);
//! Takes off the typing line whoever wrote a message in the last `gone_window`.
void drop_typists_who_wrote(ConversationsState& c, MonoClock::duration gone_window, MonoClock::time_point now);
//! A direct conversation's page goes to the disk queue whole: its job reads the decrypt cache
//! and, for what the cache lacks, the ratchet session. None without a history to read.
Effect decrypt_direct(AppState& state, std::vector<api::Message> messages, bool pinned);
//! The list reached its top: the page before its oldest message, unless one is on its way or
//! the list holds the first message already.
Effect load_older_messages(AppState& state);
Effect older_messages_loaded(AppState& state, msg::OlderMessagesLoaded m);
//! A decrypted older page goes above the list; what the user reads stays where it is.
Effect put_older_page(AppState& state, std::vector<api::Message> page);
Effect pinned_messages_loaded(AppState& state, msg::PinnedMessagesLoaded m);
//! The open conversation's first page failed: the line says why, with Retry, over what the chat
//! already holds.
Effect messages_page_failed(AppState& state, msg::MessagesPageFailed m);
//! Retry: the page is asked for anew (its live query starts again).
Effect retry_messages_page(AppState& state);
//! A group key arrived: the open conversation it belongs to is decrypted again, and the
//! attachments it unlocked are fetched.
Effect group_key_arrived(AppState& state, const std::string& conversation_id);
//! Removes the live messages (echoes and messages received over a link) that a delivered page
//! now holds; the others keep their order.
void drop_matched_live_messages(std::vector<api::Message>& live, const std::vector<api::Message>& delivered);
//! A group-key failure as the open conversation shows it.
void group_key_failed(AppState& state, const msg::GroupKeyFailed& failed);

}  // namespace quorvane::update
