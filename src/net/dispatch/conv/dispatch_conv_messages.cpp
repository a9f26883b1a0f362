// The messages functions of the conversation dispatcher: the message list, sending, editing,
// deleting, pinning, reactions and clearing a conversation.
#include <algorithm>
#include <cmath>

#include "net/dispatch/conv/dispatch_conv_functions.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"
#include "records/message_records.hpp"
#include "util/text.hpp"

namespace quorvane::dispatch_conv {

namespace {

using namespace dispatch;
using client::path_segment;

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

//! What messages:send posts, or none when there is nothing to send.
std::optional<RestValue> send_body(const Args& args) {
    const bool encrypted = args.flag("encrypted").value_or(false);
    const auto text = args.text("body");
    const auto attachment = args.maybe_text("attachmentStorageId");
    // An encrypted body may look blank to us; it is ciphertext, and the caller decided to send it.
    if (!encrypted && text::trim(text).empty() && !attachment) return std::nullopt;

    auto body = json_body("body", text);
    if (attachment) body["attachmentKey"] = *attachment;
    if (auto reply_to = args.maybe_text("replyToMessageId")) body["replyTo"] = *reply_to;
    if (encrypted) body["encrypted"] = true;
    if (auto mentions = args.texts("mentionUserIds"); !mentions.empty()) body["mentionUserIds"] = mentions;
    if (args.flag("mentionEveryone").value_or(false)) body["mentionEveryone"] = true;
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

Task<Outcome> list_messages(Call& c) {
    const auto conversation_id = c.args().text("conversationId");
    auto path = conversation_path(conversation_id) + "/messages?limit=" +
                std::to_string(page_limit(c.args().number("limit")));
    if (auto before = c.args().number("before")) path += "&before=" + std::to_string(api::saturating_i64(*before));

    auto reply = co_await c.send(Method::Get, std::move(path));
    if (!reply) co_return c.fail(std::move(reply.error()));
    const auto entries = api::json_first_array(*reply, {"messages", "items"});
    c.client()->session.reactions.record_page(entries);
    // The backend lists newest first; the views want oldest first.
    BackendArray out;
    out.reserve(entries.size());
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->is_object()) out.push_back(api::reshape_message(c.base_url(), *it));
    co_return BackendReply::ok(std::move(out));
}

Task<Outcome> send_message(Call& c) {
    auto body = send_body(c.args());
    if (!body) co_return ok();
    auto path = conversation_path(c.args().text("conversationId")) + "/messages";
    auto outcome = co_await request_for(c, Method::Post, std::move(path), std::move(body));
    co_return outcome;
}

Task<Outcome> edit_message(Call& c) {
    return request_for(c, Method::Patch, message_path(c.args().text("messageId")),
                            json_body("body", c.args().text("body")));
}

Task<Outcome> remove_message(Call& c) {
    return request_for(c, Method::Delete, message_path(c.args().text("messageId")));
}

Task<Outcome> purge_message(Call& c) {
    return request_for(c, Method::Delete, message_path(c.args().text("messageId")) + "?permanent=true");
}

Task<Outcome> search_messages(Call&) { co_return BackendReply::error_message("Search not available yet"); }

Task<Outcome> list_pinned(Call& c) {
    const auto conversation_id = c.args().text("conversationId");
    auto reply = co_await c.send(Method::Get, conversation_path(conversation_id) + "/messages?limit=100");
    if (!reply) co_return c.fail(std::move(reply.error()));
    BackendArray out;
    for (const auto& m : api::json_first_array(*reply, {"messages", "items"})) {
        if (out.size() == pinned_shown) break;
        if (!m.is_object()) continue;
        if (!api::json_path_bool(m, {"pinned"}) || api::json_path_bool(m, {"deleted"})) continue;
        if (api::json_path_text(m, {"kind"}) == "call") continue;
        out.push_back(pinned_message(m));
    }
    co_return BackendReply::ok(std::move(out));
}

Task<Outcome> pin_message(Call& c) {
    return request_for(c, Method::Post, message_path(c.args().text("messageId")) + "/pin");
}

Task<Outcome> unpin_message(Call& c) {
    return request_for(c, Method::Delete, message_path(c.args().text("messageId")) + "/pin");
}

Task<Outcome> toggle_reaction(Call& c) {
    const auto message_id = c.args().text("messageId");
    const auto emoji = c.args().text("emoji");
    // The memory is read and written under its lock, never held across the request.
    auto& memory = c.client()->session.reactions;
    const bool reacted = memory.get(message_id, emoji);
    auto reply = co_await c.send(reacted ? Method::Delete : Method::Put,
                                 message_path(message_id) + "/reactions/" + path_segment(emoji));
    if (!reply) co_return c.fail(std::move(reply.error()));
    memory.set(message_id, emoji, !reacted);
    co_return ok();
}

Task<Outcome> clear_conversation(Call& c) {
    auto reply =
        co_await c.send(Method::Delete, conversation_path(c.args().text("conversationId")) + "/messages?all=true");
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return BackendReply::ok(
        BackendObject{{"purged", api::json_path_number(*reply, {"purged", "deleted", "count"})}, {"done", true}});
}

Task<Outcome> list_edit_history(Call&) { co_return BackendReply::ok(BackendArray{}); }

Task<Outcome> generate_attachment_upload_url(Call&) {
    co_return BackendReply::error_message("Attachment upload is handled internally now");
}

}  // namespace quorvane::dispatch_conv
