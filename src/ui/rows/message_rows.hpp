#pragma once
// The rows of the open conversation: one per message, with day separators and call events.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/message_records.hpp"
#include "state/status_lines.hpp"
#include "ui/window/main_window_rows.hpp"

namespace quorvane::ui {

//! Who looks at the messages and where.
struct MessageViewer {
    std::string user_id;
    std::string username;
    std::string display_name;
    bool staff = false;
    std::string conversation_kind;          // "direct", "group", "channel", "voice", or ""
    std::optional<std::string> menu_id;     // the message whose report menu is open
};

//! The body that marks a voice note: U+0001, "QUORVANE_VOICE_NOTE", U+0001.
inline constexpr std::string_view voice_note_marker = "\x01QUORVANE_VOICE_NOTE\x01";

//! The stored messages, then the live ones, in their order; separators before each new day. A
//! live message older than the newest stored one goes in its place by its time.
std::vector<MessageItem> build_message_items(std::span<const api::Message> stored, std::span<const api::Message> live,
                                             const MessageViewer& viewer, std::int64_t now_ms);

//! Marks the rows of the live messages whose outbox entry has a mark (`status::outbox_marks`):
//! the stored copy of one shows as the backend has it.
void mark_waiting_rows(std::vector<MessageItem>& rows, std::span<const api::Message> live,
                       const std::map<std::string, status::OutboxMark, std::less<>>& marks);

//! A message shared between snapshots: the publisher copies only the messages that changed.
using MessagePtr = std::shared_ptr<const api::Message>;
//! The open conversation's messages as a snapshot holds them: the same list object while no
//! message changed, so that handing it on or keeping it costs one count, not one per message.
using MessageList = std::shared_ptr<const std::vector<MessagePtr>>;
//! The one empty list, so that snapshots without messages share it.
const MessageList& empty_message_list();

//! The message rows of the last build, kept for the next one: a message that is the same shared
//! record in the same place keeps its rows, so a conversation of thousands of messages in which
//! one changed formats one message. Only the "pinged …" age is computed afresh for kept rows.
class MessageRowCache {
public:
    struct Result {
        const std::vector<MessageItem>& rows;
        //! Every row stayed at its index: only the rows in `touched` may differ from the last build.
        bool same_layout;
        std::vector<std::size_t> touched;
    };
    Result build(const MessageList& stored, std::span<const api::Message> live, const MessageViewer& viewer,
                 std::int64_t now_ms);

private:
    //! The walk as it reached a message: the day text (by its number in `days_`, -1 for none) and
    //! the author of the run it may continue (none after a separator or a call).
    struct Walked {
        int day = -1;
        const std::string* author = nullptr;
        bool operator==(const Walked& o) const {
            return day == o.day && (author == o.author || (author && o.author && *author == *o.author));
        }
    };
    //! A message's place in the rows. The record itself is held by `held_`, so its address stays
    //! its own until the next build has compared it.
    struct Entry {
        const api::Message* message = nullptr;
        Walked before;
        int day = -1;
        std::size_t start = 0;  // its rows: a separator when its day starts, then its own row
        std::size_t count = 0;
        bool pings = false;     // its row shows a "pinged …" age, which moves with the clock
        bool call = false;      // a call notice, which ends the author's run
    };
    int day_number(std::string day);
    struct Pass;  // one build's inputs and its walk (message_rows.cpp)
    Result build_afresh(const std::vector<MessagePtr>& stored, std::span<const api::Message> live,
                        const MessageViewer& viewer, std::int64_t now_ms);
    void forget_on_new_date_or_viewer(const MessageViewer& viewer, std::int64_t now_ms);
    void walk(Pass& pass);
    void build_rows(std::vector<MessageItem>& out, Entry& e, const Pass& pass);
    std::vector<std::size_t> update_in_place(Pass& pass);
    void lay_out_again(Pass& pass);
    std::vector<std::string> days_;
    std::vector<MessageItem> rows_;
    std::vector<Entry> entries_;
    MessageList held_;  // the records `entries_` point into
    std::size_t stored_rows_ = 0;  // rows of stored messages; the live ones follow
    std::string viewer_key_;
    std::string date_key_;
};

//! An image the state should load for received messages.
struct ImageRequest {
    std::string url;
    std::optional<std::string> key;
    std::optional<std::string> nonce;
    bool operator==(const ImageRequest&) const = default;
};
//! Two per message: its attachment (with its key and nonce), then its author's avatar.
std::vector<ImageRequest> message_image_requests(std::span<const api::Message> messages);

}  // namespace quorvane::ui
