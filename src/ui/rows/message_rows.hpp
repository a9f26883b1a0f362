#pragma once
// The rows of the open conversation: one per message, with day separators and call events.
#include <cstdint>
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
