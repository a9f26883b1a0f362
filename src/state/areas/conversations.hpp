#pragma once
// The conversations area: the list, the open conversation, its composer and the message search.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crypto/stores/outbox_file.hpp"
#include "net/client/failure.hpp"
#include "records/conversation_records.hpp"
#include "records/message_records.hpp"
#include "state/areas/chat_line.hpp"
#include "state/areas/mono_clock.hpp"

namespace quorvane {

//! Why the group-creation panel made no group: the form lacked a name or members, or the call
//! failed (`failure`).
struct GroupLine {
    enum class Cause : std::uint8_t { Incomplete, CreateFailed };
    Cause cause = Cause::Incomplete;
    client::Failure failure{};
    bool operator==(const GroupLine&) const = default;
};

//! The attachment waiting in the composer.
struct ComposerAttachment {
    std::vector<std::uint8_t> bytes;
    std::string mime;
};
//! The type of a recorded voice note's file: an attachment of this type is a voice note.
inline constexpr std::string_view voice_note_mime = "audio/wav";

//! The message a reply answers: its id, then the two texts of the reply banner.
struct ReplyTarget {
    std::string message_id;
    std::string author;
    std::string text;
};

//! A send or edit under way: what the composer held, so that it is emptied only once the
//! backend took the message and is kept, with the error, when it did not.
struct PendingSend {
    std::string conversation_id;
    std::string composer_text;
    std::optional<std::string> editing_message_id;  // an edit
    bool editing_encrypted = false;
};

//! A new message whose request went out but whose reply was lost: sending the same text again
//! first looks whether the backend holds it.
struct UnconfirmedSend {
    std::string conversation_id;
    std::string text;
    std::int64_t at_ms = 0;  // milliseconds since the Unix epoch
};

//! The typing line's periods: how often the composer tells that the user is typing, and how long
//! a name whose message arrived stays off the line (longer than the typing subscription keeps a
//! name after that user's latest frame). The loop's timing sets them.
struct TypingPeriods {
    MonoClock::duration interval = std::chrono::seconds(2);
    MonoClock::duration gone_window = std::chrono::seconds(6);
};

//! The messages of one page: the backend's most, and what a page asked for without a limit holds.
inline constexpr std::size_t message_page_size = 100;

//! The conversation list, the open conversation and what is shown of it.
struct ConversationsState {
    std::optional<ChatLine> chat_line;  // why the conversation view's line speaks (status::chat_text)
    std::vector<api::Conversation> conversations;
    bool conversations_seen = false;
    std::optional<std::string> selected_conversation_id;
    std::optional<std::string> selected_conversation_kind;  // "direct", "group", "voice", ...
    std::optional<std::string> selected_peer_user_id;       // the other user of a direct one
    std::vector<api::Message> messages;
    //! The last page as delivered, still encrypted (shared with its live query): decrypted again
    //! when a group key arrives. `messages` begins with `page_intact` messages made from its
    //! first ones, unchanged since; the next page keeps them when it keeps theirs.
    std::shared_ptr<const std::vector<api::Message>> delivered_page;
    std::size_t page_intact = 0;
    //! Older pages, asked for as the user scrolls up: `messages` begins with `older_count` of
    //! their messages (and those the live page no longer holds), the live page's follow.
    std::size_t older_count = 0;
    bool older_loading = false;
    std::uint64_t older_ticket = 0;  // a direct older page's decryption, 0: none
    //! The next older page asks for what is strictly older than the oldest message: set once a
    //! full page brought only messages of the oldest one's millisecond that the list holds.
    bool older_strict = false;
    bool history_start_reached = false;  // an older page came back short: nothing is older
    //! Older messages that could not be read for want of the group key, as delivered: read again
    //! when the key comes, in their places.
    std::vector<api::Message> older_sealed;
    std::vector<api::Message> pinned_messages;
    //! Counted up whenever the open conversation gained messages (a longer page, a live message,
    //! an echo): each raise scrolls the window's message list to the newest message once.
    std::uint32_t scroll_to_latest = 0;
    std::optional<std::string> selected_conversation_title;
    bool messages_loading = false;
    //! The first page did not come: the line says so with Retry, and the list shows what it holds
    //! instead of "Loading…" until a page comes.
    bool page_failed = false;
    //! How often Retry asked for the page anew: the live query of each count is a new one.
    std::uint32_t page_asks = 0;
    //! Counted up when a conversation the list does not hold yet was opened or made here (the
    //! backend need not announce it): the list is read at once after each.
    std::uint32_t list_asks = 0;
    //! A direct conversation's pages are decrypted by a job: the page delivered last waits here
    //! (`ticket` names its job) and is shown once decrypted; the list shows the previous page
    //! meanwhile. Only the newest waits: an older result is dropped. A group page that comes
    //! before the vault is loaded waits here too, with the ticket 0.
    struct WaitingPage {
        std::uint64_t ticket = 0;
        std::shared_ptr<const std::vector<api::Message>> delivered;
    };
    std::optional<WaitingPage> waiting_page;
    std::uint64_t waiting_pins = 0;  // the ticket of the pinned messages' decryption, 0: none
    std::uint64_t decrypt_tickets = 0;
    std::vector<std::string> typing_users;  // who else is typing in the open conversation
    //! Who wrote a message of the open conversation while it was open, and when it arrived: their
    //! name stays off the typing line for `TypingPeriods::gone_window`, while the typing
    //! subscription may still list them.
    std::map<std::string, MonoClock::time_point, std::less<>> typing_gone;
    bool typing_active = false;             // the user's typing signal is on
    std::optional<MonoClock::time_point> typing_sent_at;  // when it was last sent
    // The open conversation's history storage, as last loaded.
    bool conversation_store = true;
    bool conversation_allows_storage = true;
    //! Direct messages sent over the link whose history copy the backend has not confirmed; kept
    //! on disk, and their copies sent at the next start when this run could not.
    std::vector<crypto::OutboxEntry> outbox;
    //! The outbox entry whose copy is on its way: one at a time, oldest first.
    std::optional<std::string> outbox_in_flight;
    //! The entry whose friend was looked up for the key they published since the friends list was
    //! read: it is `outbox_in_flight` until that answer came, then sealed with what it brought.
    std::optional<std::string> outbox_key_asked;
    //! Entries of this run whose copy was not tried yet: a copy that cannot even be sealed goes
    //! with them, as the live message it was; one tried before stays to be tried again.
    std::set<std::string, std::less<>> outbox_untried;
    //! The tries in a row that the backend did not take; while `outbox_waiting`, the back-off
    //! after the last of them runs before the next try.
    int outbox_failures = 0;
    bool outbox_waiting = false;
    //! Peer invites loaded while no live link to the peer is known: user id -> invite.
    std::map<std::string, std::string, std::less<>> pending_peer_invites;

    // The conversation list: each conversation's activity as of the previous delivery, and
    // the activity at which the open one was last marked read.
    std::unordered_map<std::string, std::int64_t> conversation_activity;
    std::unordered_map<std::string, std::int64_t> read_marks;
    // The group-creation panel of the direct-message sidebar.
    bool group_create_open = false;
    std::string group_name_input;
    std::set<std::string> group_members;  // byte order
    std::optional<GroupLine> group_error;  // why the group was not made (status::group_error_text)
    // The open conversation's view.
    bool conversation_overlay_open = false;
    std::optional<std::string> report_target;     // the message whose report menu is open
    std::optional<std::string> image_viewer_key;  // the media key shown full size
    // The composer.
    std::string composer_text;
    std::vector<std::string> mention_suggestions;
    std::optional<ComposerAttachment> composer_attachment;
    bool sending = false;  // a send or edit is under way; a direct message never waits for it
    std::optional<PendingSend> pending_send;
    std::optional<UnconfirmedSend> unconfirmed_send;
    std::optional<ReplyTarget> reply_target;
    std::optional<std::string> editing_message_id;
    bool editing_encrypted = false;
    //! A new message sent before its group's key was here: the text it was sent with, sent as
    //! soon as the key comes while the composer still holds it.
    std::optional<std::string> send_awaiting_key;
    // Clearing the chat.
    bool clear_chat_confirm = false;
    bool clearing_chat = false;
    //! The user's own messages whose lifetime ran out and whose deletion was asked for: asked
    //! once each, not again on every tick while the list still shows them.
    std::set<std::string, std::less<>> expiry_deletes_sent;
};

//! The list holds the conversation's first message: an older page came back short, or the live
//! page itself did with nothing older loaded.
inline bool history_start_shown(const ConversationsState& c) {
    if (c.history_start_reached) return true;
    return c.older_count == 0 && c.delivered_page && !c.messages.empty() &&
           c.delivered_page->size() < message_page_size;
}

//! Forgets the older pages, for a list emptied or made again from the live page alone.
inline void forget_older_pages(ConversationsState& c) {
    c.older_count = 0;
    c.older_loading = false;
    c.older_ticket = 0;
    c.older_strict = false;
    c.history_start_reached = false;
    c.older_sealed.clear();
}

//! The message search dialog. Hits are kept only while it is open.
struct SearchState {
    bool message_search_open = false;
    std::string message_search_query;  // as typed
    std::vector<api::MessageSearchHit> message_search_results;
};

}  // namespace quorvane
