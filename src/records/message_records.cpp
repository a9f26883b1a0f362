/*
 * Brings messages in by two steps: reshape_message folds the varied key spellings of a REST entry
 * into one camelCase object, and decode_message reads such an object into a Message. Pinned rows,
 * purge replies and search hits have decoders of their own. ReactionFlags remembers the user's
 * reactions behind a mutex; its record_page takes the REST entries before they are reshaped, while
 * set changes a single pair.
 */
#include "records/message_records.hpp"

#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::api {

namespace {

BackendValue reshape_reaction(const RestValue& item) {
    return BackendObject{
        {"emoji", json_path_text(item, {"emoji"})},
        {"count", json_path_number(item, {"count"})},
        {"reactedByMe", json_path_bool(item, {"reacted_by_me", "reactedByMe"})},
    };
}

//! The quoted message: a nested reply object, else the flat reply_to_* keys, else none.
std::optional<BackendValue> reshape_reply_to(const RestValue& entry) {
    // The first key that holds an object wins: with "reply_to" an id text and "replyTo" an object,
    // the second is used. The flat keys are read only when neither holds one.
    for (std::string_view key : {"reply_to", "replyTo"}) {
        const auto* r = rest_member(entry, key);
        if (!r || !r->is_object()) continue;  // an id text is passed over
        return BackendObject{
            {"authorName", json_path_text(*r, {"author_name", "authorName"})},
            {"snippet", json_path_text(*r, {"snippet", "body"})},
            {"encrypted", json_path_bool(*r, {"encrypted"})},
        };
    }
    auto author = json_path_text(entry, {"reply_to_author_name"});
    auto snippet = json_path_text(entry, {"reply_to_snippet"});
    // Either text is enough to make a quoted reply; reply_to_encrypted alone is not.
    if (author.empty() && snippet.empty()) return std::nullopt;
    return BackendObject{
        {"authorName", std::move(author)},
        {"snippet", std::move(snippet)},
        {"encrypted", json_path_bool(entry, {"reply_to_encrypted"})},
    };
}

// An entry is edited by its flag or by an edited_at that is not null. The time's value is not
// looked at, so an edited_at of 0 counts too.
bool reshape_edited(const RestValue& entry) {
    if (json_path_bool(entry, {"edited"})) return true;
    const auto* at = rest_member(entry, "edited_at");
    return at && !at->is_null();
}

}  // namespace

std::optional<Reaction> decode_reactions(const BackendValue& item) {
    const auto* o = item.as_object();
    if (!o) return std::nullopt;
    return Reaction{value_text(*o, "emoji"), value_count(*o, "count"), value_flag_strict(*o, "reactedByMe")};
}

// Items that are not Objects are left out without failing the rest, so the result can be shorter
// than `items`.
std::vector<Reaction> collect_reactions(const BackendArray& items) {
    std::vector<Reaction> out;
    for (const auto& item : items)
        if (auto r = decode_reactions(item)) out.push_back(std::move(*r));
    return out;
}

Message decode_message(const BackendObject& o) {
    Message m;
    m.id = value_text(o, "id");
    m.author_id = value_text(o, "authorId");
    m.author_name = value_name(o, "authorName");
    m.author_avatar_color = value_text(o, "authorAvatarColor");
    m.author_avatar_image_url = value_text(o, "authorAvatarImageUrl");
    m.author_is_bot = value_flag_strict(o, "authorIsBot");
    m.body = value_text(o, "body");
    m.kind = value_text(o, "kind");
    m.encrypted = value_flag_strict(o, "encrypted");
    m.attachment_url = value_text(o, "attachmentUrl");
    // Anything but an array leaves the reactions empty, and the next step likewise leaves reply_to
    // unset unless the value is an Object. The quoted message's "encrypted" key is not read, as
    // ReplyPreview has no field for it.
    if (const auto* r = value_field(o, "reactions"); r && r->as_array()) m.reactions = collect_reactions(*r->as_array());
    if (const auto* r = value_field(o, "replyTo"); r && r->as_object())
        m.reply_to = ReplyPreview{value_name(*r->as_object(), "authorName"), value_text(*r->as_object(), "snippet")};
    m.sent_at = value_i64(o, "sentAt");
    m.deleted = value_flag_strict(o, "deleted");
    m.edited = value_flag_strict(o, "edited");
    m.pinned = value_flag_strict(o, "pinned");
    return m;
}

// Kind and pinned are fixed here, not read from the row. Fields not set below, such as the
// reactions and the attachment address, keep their defaults.
Message decode_pinned_message(const BackendObject& row) {
    Message m;
    m.id = value_text(row, "id");
    m.author_id = value_text(row, "authorId");
    m.author_name = value_name(row, "authorName");
    m.body = value_text(row, "snippet");
    m.kind = "text";
    m.encrypted = value_flag_strict(row, "encrypted");
    m.sent_at = value_i64(row, "sentAt");
    m.pinned = true;
    return m;
}

// Takes the reply by value so that its contents can be moved out. An Object without either key
// gives purged 0 and done true, so a caller repeating the purge until it is done would stop there.
std::expected<PurgeResult, std::string> decode_purge_result(BackendReply reply) {
    auto obj = reply_object(std::move(reply), ErrorCleaning::Cleaned);
    if (!obj) return std::unexpected(std::move(obj.error()));
    const BackendObject& o = *obj;
    PurgeResult r;
    // The count may come as a Float64 or an Int64, and at most one of the two branches applies.
    // Any other kind leaves it at 0.
    if (const auto* p = value_field(o, "purged")) {
        if (const auto* f = p->as_float64()) r.purged = saturating_u64(*f);
        // A negative count is no count: read as 0 like a negative Float64, not wrapped.
        if (const auto* i = p->as_int64()) r.purged = *i > 0 ? static_cast<std::uint64_t>(*i) : 0;
    }
    r.done = value_flag_strict(o, "done", true);
    return r;
}

// The label is put together for display: conversation "general", author "Ana" and body "hi" give
// "#general · Ana: hi".
MessageSearchHit decode_message_search_hit(const BackendObject& row) {
    return {
        value_text(row, "conversationId"),
        "#" + value_text(row, "conversationName") + " \u00B7 " + value_name(row, "authorName") + ": " +
            value_text(row, "body"),
        value_text(row, "messageId"),
    };
}

BackendValue reshape_message(std::string_view base_url, const RestValue& entry) {
    // Held in a local because it is first tested and then moved into the object; an empty kind
    // becomes "text".
    auto kind = json_path_text(entry, {"kind"});
    BackendArray reactions;
    if (const auto* r = rest_member(entry, "reactions"); r && r->is_array())
        for (const auto& item : *r) reactions.push_back(reshape_reaction(item));

    // These keys are written whatever the entry holds, with an empty array when "reactions" is
    // missing or not an array.
    BackendObject o{
        {"id", json_path_text(entry, {"id", "message_id"})},
        {"authorId", json_path_text(entry, {"author_id", "authorId", "author.id"})},
        {"authorName", json_path_text(entry, {"author_name", "authorName", "author.display_name"})},
        {"authorAvatarColor", json_path_text(entry, {"author_avatar_color", "authorAvatarColor", "author.avatar_color"})},
        {"authorAvatarImageUrl",
         rest_file_url(base_url, entry, {"author_avatar_url", "authorAvatarImageUrl"},
                       {"author_avatar_storage_key", "author_avatar_key", "author.avatar_storage_key"})},
        {"authorIsBot", json_path_bool(entry, {"author_is_bot", "authorIsBot", "author.is_bot"})},
        {"body", json_path_text(entry, {"body"})},
        {"kind", kind.empty() ? std::string("text") : std::move(kind)},
        {"encrypted", json_path_bool(entry, {"encrypted"})},
        {"attachmentUrl", rest_file_url(base_url, entry, {"attachment_url", "attachmentUrl"},
                                        {"attachment_key", "attachmentKey", "attachment_storage_key"})},
        {"reactions", std::move(reactions)},
        {"deleted", json_path_bool(entry, {"deleted"})},
        {"edited", reshape_edited(entry)},
        {"pinned", json_path_bool(entry, {"pinned"})},
        {"sentAt", json_timestamp_ms(entry)},
    };
    // The one optional key: it is left out when nothing is quoted, and decode_message then leaves
    // reply_to unset.
    if (auto reply = reshape_reply_to(entry)) o.emplace("replyTo", std::move(*reply));
    return o;
}

bool ReactionFlags::get(std::string_view message_id, std::string_view emoji) const {
    std::lock_guard lock(mutex_);
    auto it = flags_.find({std::string(message_id), std::string(emoji)});
    // A pair stored as false and a pair never stored give the same answer, so a toggle treats both
    // as "add".
    return it != flags_.end() && it->second;
}

// Replaces the flag of a pair already known. The limit is applied in record_page, not here.
void ReactionFlags::set(std::string message_id, std::string emoji, bool reacted) {
    std::lock_guard lock(mutex_);
    flags_.insert_or_assign({std::move(message_id), std::move(emoji)}, reacted);
}

// Reads the page into a local map before taking the lock, so get and set on other threads wait for
// the merge only, not for the reading of the entries. Pairs the page does not mention keep their
// stored flag.
void ReactionFlags::record_page(std::span<const RestValue> entries) {
    // Gather the page first (a later pair replaces an earlier one, as when stored one by one).
    std::map<std::pair<std::string, std::string>, bool> page;
    for (const auto& entry : entries) {
        auto id = json_path_text(entry, {"id", "message_id"});
        const auto* reactions = rest_member(entry, "reactions");
        // Without an id there is no key to store under; such an entry is skipped and the rest of
        // the page still counts.
        if (id.empty() || !reactions || !reactions->is_array()) continue;
        for (const auto& item : *reactions) {
            auto emoji = json_path_text(item, {"emoji"});
            if (emoji.empty()) continue;
            page.insert_or_assign({id, std::move(emoji)}, json_path_bool(item, {"reacted_by_me", "reactedByMe"}));
        }
    }

    std::lock_guard lock(mutex_);
    // Make room before recording: emptying afterwards would forget the page just shown, and the
    // next toggle on one of its messages would send the wrong request.
    std::size_t added = 0;
    // Counts only pairs not yet stored. With 9,990 stored, a page of 20 pairs of which 5 are new
    // makes 9,995 and nothing is emptied; 15 new ones would make 10,005 and empty the map. Exactly
    // 10,000 still fits.
    for (const auto& [pair, _] : page) added += flags_.contains(pair) ? 0 : 1;
    if (flags_.size() + added > limit) flags_.clear();
    // Writes the whole page, known pairs included, so that it is complete even when the map was
    // just emptied.
    for (auto& [pair, reacted] : page) flags_.insert_or_assign(pair, reacted);
}

std::size_t ReactionFlags::size() const {
    std::lock_guard lock(mutex_);
    return flags_.size();
}

void ReactionFlags::clear() {
    std::lock_guard lock(mutex_);
    flags_.clear();
}

}  // namespace quorvane::api
