/*
 * Reshapes REST report and bot entries into camelCase objects, decodes such objects into records,
 * and derives a bot's username from a free name. A report may carry its details flat or in nested
 * objects, so reshape_report picks a context for each part first, then tries the flat keys and
 * falls back to that context. The username function works on text alone and shares only the
 * character folding helper above it.
 */
#include "records/report_bot_records.hpp"

#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::api {

namespace {

// A nested part of the entry when it is an object, else the flat entry itself.
const RestValue& context(const RestValue& entry, std::string_view key) {
    // The result refers to the entry or to a part of it, so it must not outlive the entry.
    const auto* member = rest_member(entry, key);
    return member && member->is_object() ? *member : entry;
}

const RestValue& author_context(const RestValue& entry) {
    // A present "author" that is not an object hides "message_author".
    if (rest_member(entry, "author")) return context(entry, "author");
    return context(entry, "message_author");
}

// The first string of `keys`, or `fallback()` when that string is empty or missing.
template <class Fallback>
std::string first_non_empty_or(const RestValue& object, std::initializer_list<std::string_view> keys,
                               Fallback fallback) {
    // The fallback is called only when the text is empty, so calls can be nested into a chain of
    // sources that stops at the first one with something in it.
    std::string text = json_first_string(object, keys);
    return text.empty() ? fallback() : text;
}

// A to Z fold to lower case, a to z and digits stay, anything else (non-ASCII included) is "_".
char bot_char(char32_t c) {
    // Each character gives exactly one ASCII byte ('Q' gives 'q', 'é' gives '_'), so the size of
    // the result counts characters and it can be cut at any byte.
    if (c >= U'A' && c <= U'Z') return static_cast<char>(c - U'A' + U'a');
    if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) return static_cast<char>(c);
    return '_';
}

}  // namespace

std::optional<Report> decode_report(const BackendValue& value) {
    const auto* object = value.as_object();
    if (!object) return std::nullopt;
    Report r;
    r.report_id = value_text(*object, "reportId");
    r.message_id = value_text(*object, "messageId");
    r.conversation_label = value_text(*object, "conversationLabel");
    r.reporter_username = value_name(*object, "reporterUsername");
    r.author_username = value_name(*object, "authorUsername");
    r.message_body = value_text(*object, "messageBody");
    r.reason = value_text(*object, "reason");
    r.status = value_text(*object, "status");
    r.created_at = value_i64(*object, "createdAt");
    return r;
}

std::expected<std::vector<Report>, std::string> decode_report_list(const BackendReply& reply) {
    // The error text is passed on as it came, without the cleaning that decode_purge_result asks
    // for.
    if (reply.kind == BackendReply::Kind::ErrorMessage) return std::unexpected(reply.message);
    // A reply of another kind and a Value that is not an array both end in the same error. An
    // empty array is a valid, empty list, and items that are not Objects are left out.
    const auto* items = reply.kind == BackendReply::Kind::Value ? reply.value.as_array() : nullptr;
    if (!items) return std::unexpected(std::string("Unexpected response"));
    std::vector<Report> reports;
    for (const auto& item : *items)
        if (auto r = decode_report(item)) reports.push_back(std::move(*r));
    return reports;
}

Bot decode_bot(const BackendObject& object) {
    // Filled by position, so the order here must follow Bot's members. The values are all texts,
    // and a swapped pair would still compile.
    return {value_text(object, "botId"), value_name(object, "username"), value_name(object, "displayName"),
            value_text(object, "avatarColor")};
}

BackendValue reshape_report(const RestValue& entry) {
    // Picked once, before the keys are read. A part that is missing or not an object makes its
    // context the entry itself, so the later lookups search the flat keys.
    const RestValue& reporter = context(entry, "reporter");
    const RestValue& author = author_context(entry);
    const RestValue& conversation = context(entry, "conversation");
    const RestValue& message = context(entry, "message");

    BackendObject out;
    out["reportId"] = json_first_string(entry, {"id", "report_id", "reportId"});
    out["messageId"] = first_non_empty_or(entry, {"message_id", "messageId"}, [&] {
        return json_first_string(message, {"id", "message_id", "messageId"});
    });
    // Three sources in turn: a flat label, the conversation's own name, then a word chosen by its
    // kind. A conversation holding only the kind "direct" gives "Direct message", any other or
    // missing kind "Conversation", so the label is never empty.
    out["conversationLabel"] =
        first_non_empty_or(entry, {"conversation_label", "conversationLabel", "conversation_name"}, [&] {
            return first_non_empty_or(conversation, {"name", "title", "label"}, [&] {
                return std::string(value_get_string(conversation, "kind") == "direct" ? "Direct message"
                                                                                       : "Conversation");
            });
        });
    // The bare "reporter" key serves entries that give the name as plain text: "reporter": "ana"
    // gives "ana". The nested object's username is the fallback, and the author below works the
    // same way.
    out["reporterUsername"] = first_non_empty_or(entry, {"reporter_username", "reporterUsername", "reporter"}, [&] {
        return json_first_string(reporter, {"username", "display_name", "displayName"});
    });
    out["authorUsername"] = first_non_empty_or(entry, {"author_username", "authorUsername", "author"}, [&] {
        return json_first_string(author, {"username", "display_name", "displayName"});
    });
    out["messageBody"] = first_non_empty_or(
        entry, {"message_body", "messageBody", "message_body_snapshot", "body_snapshot", "body"},
        [&] { return json_first_string(message, {"body", "snippet", "content"}); });
    out["reason"] = json_first_string(entry, {"reason"});
    // A report without a status, or with an empty one, counts as "pending".
    std::string status = value_get_string(entry, "status");
    out["status"] = status.empty() ? std::string("pending") : std::move(status);
    out["createdAt"] = json_first_unix_time_ms(entry, {"created_at", "createdAt"});
    return out;
}

BackendValue reshape_bot(const RestValue& entry) {
    BackendObject out;
    out["botId"] = json_first_string(entry, {"id", "bot_id", "botId"});
    out["username"] = json_first_string(entry, {"username"});
    out["displayName"] = json_first_string(entry, {"display_name", "displayName"});
    out["avatarColor"] = json_first_string(entry, {"avatar_color", "avatarColor"});
    return out;
}

// Gives at most 32 characters, or an empty text when the name is blank. Trimming comes first so
// that leading spaces do not hide a "bot_" prefix.
std::string bot_username_from_name(std::string_view name) {
    constexpr std::size_t max_len = 32;
    const std::string_view trimmed = text::trim(name);
    if (trimmed.empty()) return {};

    std::string out;
    std::size_t pos = 0;
    // The test is made before folding and minds the case: "bot_My  Bot" stays in this branch and
    // gives "bot_my__bot", while "Bot_x" goes on below and gives "bot_bot_x".
    if (trimmed.starts_with("bot_")) {
        // Already in bot form: fold the first 32 characters, underscores kept as they are.
        for (std::size_t n = 0; n < max_len && pos < trimmed.size(); ++n)
            out.push_back(bot_char(text::next_scalar(trimmed, pos)));
        return out;
    }
    while (pos < trimmed.size()) out.push_back(bot_char(text::next_scalar(trimmed, pos)));
    // Every run of underscores becomes one, then none at either end.
    std::string squeezed;
    // "My  Cool Bot!" was folded to "my__cool_bot_" and becomes "my_cool_bot_" here; stripping the
    // ends and adding the prefix then gives "bot_my_cool_bot".
    for (char c : out)
        if (c != '_' || squeezed.empty() || squeezed.back() != '_') squeezed.push_back(c);
    const auto first = squeezed.find_first_not_of('_');
    const auto last = squeezed.find_last_not_of('_');
    // A name such as "!!!" leaves only an underscore, so nothing is found and the username is just
    // "bot_". Without this test, substr would throw for a start of npos.
    std::string core = first == std::string::npos ? std::string() : squeezed.substr(first, last - first + 1);
    std::string username = "bot_" + core;
    // The prefix counts towards the limit, which leaves 28 characters for the name: one of 40
    // letters keeps its first 28.
    if (username.size() > max_len) username.resize(max_len);
    return username;
}

}  // namespace quorvane::api
