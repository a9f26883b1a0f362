/*
 * Decodes sidebar conversations, recognizes the support conversation by its title, and takes the
 * id out of the reply that names a conversation.
 */
#include "records/conversation_records.hpp"

#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::api {

// The whole title must match: "SUPPORT" does, "Support team" does not.
bool is_support_title(std::string_view title) {
    auto lower = text::ascii_lower(title);
    return lower == "quorvane support" || lower == "support";
}

Conversation decode_conversation(const BackendObject& o) {
    Conversation c;
    c.conversation_id = value_text(o, "conversationId");
    c.kind = value_text(o, "kind");
    c.title = value_name(o, "title");
    if (const auto* v = value_field(o, "peerUserId"); v && v->as_string()) c.peer_user_id = *v->as_string();
    c.server_id = value_text(o, "serverId");
    c.last_message_at = value_i64(o, "lastMessageAt");
    c.unread = value_flag_strict(o, "unread");
    c.mention_count = value_count(o, "mentionCount");
    // Either the flag or the title is enough. The title test reads `c.title`, so it has to come
    // after the title is decoded.
    c.is_support = value_flag_strict(o, "isSupport") || is_support_title(c.title);
    return c;
}

std::expected<BackendValue, std::string> rest_conversation_id(const RestValue& reply) {
    auto id = json_path_text(reply, {"id", "conversation_id", "conversationId", "conversation.id",
                                     "conversation.conversation_id"});
    // An empty text counts as no id, so a successful result does not hold an empty string.
    if (id.empty()) return std::unexpected(std::string("Unexpected server response"));
    return BackendValue{std::move(id)};
}

}  // namespace quorvane::api
