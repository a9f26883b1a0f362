#pragma once
// The rows of the open conversation: one per message, with day separators and call events.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/message_records.hpp"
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

//! The stored messages, then the live ones, in their order; separators before each new day.
std::vector<MessageItem> build_message_items(std::span<const api::Message> stored, std::span<const api::Message> live,
                                             const MessageViewer& viewer, std::int64_t now_ms);

//! A message shared between snapshots: the publisher copies only the messages that changed.
using MessagePtr = std::shared_ptr<const api::Message>;

//! The message rows of the last build, reused for every message that is the same shared record
//! in the same place: a conversation of thousands of messages in which one changed formats one
//! message, not all of them. Only the "pinged …" age is computed afresh for reused rows.
class MessageRowCache {
public:
    std::vector<MessageItem> build(std::span<const MessagePtr> stored, std::span<const api::Message> live,
                                   const MessageViewer& viewer, std::int64_t now_ms);

private:
    struct Entry {
        MessagePtr message;
        std::optional<std::string> day_before, author_before;  // the walk as it reached this message
        std::string day;
        std::vector<MessageItem> rows;  // its separator, if any, and its row
    };
    std::vector<Entry> entries_;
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
