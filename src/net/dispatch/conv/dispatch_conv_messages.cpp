// The messages functions of the conversation dispatcher: the message list, sending, editing,
// deleting, pinning, reactions and clearing a conversation.
#include <algorithm>
#include <cmath>

#include "net/dispatch/conv/dispatch_conv_functions.hpp"
#include "records/value/json_readers.hpp"
#include "records/message_records.hpp"
#include "util/text.hpp"

namespace quorvane::dispatch_conv {

namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;
using api::RestValue;
using client::json_body;
using client::Method;
using client::Outcome;
using client::path_segment;
using runtime::Task;

Outcome null_reply() { return BackendReply::ok(nullptr); }

//! The page size asked for: 100 when not given, kept within 1 to 100, fraction dropped.
std::int64_t page_limit(std::optional<double> limit) {
    double l = limit.value_or(100);
    if (!(l >= 1)) l = 1;  // NaN too
    if (l > 100) l = 100;
    return static_cast<std::int64_t>(std::trunc(l));
}

std::string message_path(std::string_view message_id) { return "/messages/" + path_segment(message_id); }
std::string conversation_path(std::string_view conversation_id) {
    return "/conversations/" + path_segment(conversation_id);
}

//! A request whose reply only tells that it worked.
Task<Outcome> request_for_null(const Call& c, Method method, std::string path, std::optional<RestValue> body) {
    auto reply = co_await c.send(method, std::move(path), std::move(body));
    if (!reply) co_return c.failed(std::move(reply.error()));
    co_return null_reply();
}

//! What messages:send posts, or none when there is nothing to send.
std::optional<RestValue> send_body(const BackendObject& args) {
    const bool encrypted = flag_arg(args, "encrypted");
    const auto text = text_arg(args, "body");
    const auto attachment = optional_text_arg(args, "attachmentStorageId");
    // An encrypted body may look blank to us; it is ciphertext, and the caller decided to send it.
    if (!encrypted && text::trim(text).empty() && !attachment) return std::nullopt;

    auto body = json_body("body", text);
    if (attachment) body["attachmentKey"] = *attachment;
    if (auto reply_to = optional_text_arg(args, "replyToMessageId")) body["replyTo"] = *reply_to;
    if (encrypted) body["encrypted"] = true;
    if (auto mentions = text_list_arg(args, "mentionUserIds"); !mentions.empty()) body["mentionUserIds"] = mentions;
    if (flag_arg(args, "mentionEveryone")) body["mentionEveryone"] = true;
    return body;
}

BackendValue pinned_message(const RestValue& m) {
    const bool encrypted = api::json_path_bool(m, {"encrypted"});
    auto body = api::json_path_text(m, {"body"});
    return BackendObject{
        {"id", api::json_path_text(m, {"id", "message_id"})},
        {"authorId", api::json_path_text(m, {"author_id", "authorId", "author.id"})},
        {"authorName", api::json_path_text(m, {"author_name", "authorName", "author.display_name"})},
        // Ciphertext cut short could no longer be decrypted.
        {"snippet", encrypted ? std::move(body) : truncate_snippet(body)},
        {"encrypted", encrypted},
        {"pinned", true},
        {"sentAt", api::json_timestamp_ms(m)},
    };
}

constexpr std::size_t pinned_shown = 50;

}  // namespace

std::string truncate_snippet(std::string_view text) {
    constexpr std::size_t keep = 80;
    if (text::scalar_count(text) <= keep) return std::string(text);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < keep; ++i) text::next_scalar(text, pos);
    return std::string(text.substr(0, pos)) + "...";
}

Task<Outcome> list_messages(const Call& c) {
    const auto conversation_id = text_arg(c.args, "conversationId");
    if (conversation_id.empty()) co_return std::unexpected(std::string("messages:list missing conversationId"));
    auto path = conversation_path(conversation_id) + "/messages?limit=" +
                std::to_string(page_limit(number_arg(c.args, "limit")));
    if (auto before = number_arg(c.args, "before")) path += "&before=" + std::to_string(api::saturating_i64(*before));

    auto reply = co_await c.send(Method::Get, std::move(path));
    if (!reply) co_return c.failed(std::move(reply.error()));
    const auto entries = api::json_first_array(*reply, {"messages", "items"});
    api::remember_my_reactions(entries);
    // The backend lists newest first; the views want oldest first.
    BackendArray out;
    out.reserve(entries.size());
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        out.push_back(api::reshape_message(c.client->base_url, *it));
    co_return BackendReply::ok(std::move(out));
}

Task<Outcome> send_message(const Call& c) {
    auto body = send_body(c.args);
    if (!body) co_return null_reply();
    auto path = conversation_path(text_arg(c.args, "conversationId")) + "/messages";
    auto outcome = co_await request_for_null(c, Method::Post, std::move(path), std::move(body));
    co_return outcome;
}

Task<Outcome> edit_message(const Call& c) {
    return request_for_null(c, Method::Patch, message_path(text_arg(c.args, "messageId")),
                            json_body("body", text_arg(c.args, "body")));
}

Task<Outcome> remove_message(const Call& c) {
    return request_for_null(c, Method::Delete, message_path(text_arg(c.args, "messageId")), std::nullopt);
}

Task<Outcome> purge_message(const Call& c) {
    const auto id = text_arg(c.args, "messageId");
    if (id.empty()) co_return BackendReply::error_message("Message id required");
    auto outcome = co_await request_for_null(c, Method::Delete, message_path(id) + "?permanent=true", std::nullopt);
    co_return outcome;
}

Task<Outcome> search_messages(const Call&) { co_return BackendReply::error_message("Search not available yet"); }

Task<Outcome> list_pinned(const Call& c) {
    const auto conversation_id = text_arg(c.args, "conversationId");
    if (conversation_id.empty()) co_return std::unexpected(std::string("messages:listPinned missing conversationId"));
    auto reply = co_await c.send(Method::Get, conversation_path(conversation_id) + "/messages?limit=100");
    if (!reply) co_return c.failed(std::move(reply.error()));
    BackendArray out;
    for (const auto& m : api::json_first_array(*reply, {"messages", "items"})) {
        if (out.size() == pinned_shown) break;
        if (!api::json_path_bool(m, {"pinned"}) || api::json_path_bool(m, {"deleted"})) continue;
        if (api::json_path_text(m, {"kind"}) == "call") continue;
        out.push_back(pinned_message(m));
    }
    co_return BackendReply::ok(std::move(out));
}

Task<Outcome> pin_message(const Call& c) {
    return request_for_null(c, Method::Post, message_path(text_arg(c.args, "messageId")) + "/pin", std::nullopt);
}

Task<Outcome> unpin_message(const Call& c) {
    return request_for_null(c, Method::Delete, message_path(text_arg(c.args, "messageId")) + "/pin", std::nullopt);
}

Task<Outcome> toggle_reaction(const Call& c) {
    const auto message_id = text_arg(c.args, "messageId");
    const auto emoji = text_arg(c.args, "emoji");
    if (message_id.empty() || emoji.empty())
        co_return std::unexpected(std::string("messages:toggleReaction missing messageId/emoji"));
    // The memory is read and written under its lock, never held across the request.
    auto& memory = api::my_reaction_flags();
    const bool reacted = memory.get(message_id, emoji);
    auto reply = co_await c.send(reacted ? Method::Delete : Method::Put,
                                 message_path(message_id) + "/reactions/" + path_segment(emoji));
    if (!reply) co_return c.failed(std::move(reply.error()));
    memory.set(message_id, emoji, !reacted);
    co_return null_reply();
}

Task<Outcome> clear_conversation(const Call& c) {
    const auto conversation_id = text_arg(c.args, "conversationId");
    if (conversation_id.empty()) co_return BackendReply::error_message("Conversation id required");
    auto reply = co_await c.send(Method::Delete, conversation_path(conversation_id) + "/messages?all=true");
    if (!reply) co_return c.failed(std::move(reply.error()));
    co_return BackendReply::ok(
        BackendObject{{"purged", api::json_path_number(*reply, {"purged", "deleted", "count"})}, {"done", true}});
}

Task<Outcome> list_edit_history(const Call&) { co_return BackendReply::ok(BackendArray{}); }

Task<Outcome> generate_attachment_upload_url(const Call&) {
    co_return BackendReply::error_message("Attachment upload is handled internally now");
}

}  // namespace quorvane::dispatch_conv
