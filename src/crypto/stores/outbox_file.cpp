#include "crypto/stores/outbox_file.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "crypto/base64.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/store_file.hpp"
#include "crypto/strict_json.hpp"

namespace quorvane::crypto {

bool OutboxEntry::operator==(const OutboxEntry& o) const {
    const bool same_attachment = attachment && o.attachment ? *attachment == *o.attachment : !attachment && !o.attachment;
    return id == o.id && conversation_id == o.conversation_id && peer_user_id == o.peer_user_id && text == o.text &&
           sent_at == o.sent_at && same_attachment && attachment_mime == o.attachment_mime && seen_at == o.seen_at &&
           seen_mark == o.seen_mark && refusal == o.refusal;
}

bool outbox_has_room(const std::vector<OutboxEntry>& entries, std::size_t text_bytes, std::size_t attachment_bytes) {
    if (entries.size() >= outbox_entry_limit) return false;
    std::size_t held = 0;
    for (const auto& e : entries) held += e.text.size() + (e.attachment ? e.attachment->size() : 0);
    return held <= outbox_byte_limit && text_bytes + attachment_bytes <= outbox_byte_limit - held;
}

namespace {

std::filesystem::path outbox_path(const std::filesystem::path& data_dir, std::string_view user_id) {
    return data_dir / "outbox" / (std::string(user_id) + ".json");
}

//! The entries of an opened outbox file; none when it is not an outbox at all.
std::optional<std::vector<OutboxEntry>> parse_outbox(const Bytes& bytes) {
    const auto doc = parse_strict_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!doc || !doc->is_array()) return std::nullopt;
    std::vector<OutboxEntry> out;
    for (const auto& item : *doc) {
        if (!item.is_object()) continue;
        const auto* id = json_string(item, "id");
        const auto* conversation = json_string(item, "conversation_id");
        const auto* peer = json_string(item, "peer_user_id");
        const auto* text = json_string(item, "text");
        const auto at = json_integer(item, "sent_at", 0, INT64_MAX);
        if (!id || !conversation || !peer || !text || !at) continue;
        OutboxEntry entry{*id, *conversation, *peer, *text, *at};
        if (item.contains("seen_at")) entry.seen_at = json_integer(item, "seen_at", 0, INT64_MAX);
        if (const auto* mark = json_string(item, "seen_mark")) entry.seen_mark = *mark;
        if (const auto* refusal = json_string(item, "refusal")) entry.refusal = *refusal;
        if (item.contains("attachment")) {
            // An attachment that does not read is not sent as a text alone: the entry stays out.
            const auto* encoded = json_string(item, "attachment");
            const auto* mime = json_string(item, "attachment_mime");
            auto decoded = encoded ? base64_decode(*encoded) : std::nullopt;
            if (!decoded || !mime) continue;
            entry.attachment = std::make_shared<const Bytes>(std::move(*decoded));
            entry.attachment_mime = *mime;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

//! The outbox file's entries; none when it is there and does not open as an outbox.
std::optional<std::vector<OutboxEntry>> read_outbox_file(const std::filesystem::path& path) {
    auto file = read_store_file(path);
    if (file.state == StoreFileState::Missing) return std::vector<OutboxEntry>{};
    if (file.state != StoreFileState::Read) return std::nullopt;
    return parse_outbox(file.content);
}

//! The outboxes set aside beside `path` earlier, oldest name first.
std::vector<std::filesystem::path> set_aside_outboxes(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> out;
    const std::string prefix = path.filename().string() + ".unreadable-";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(prefix) && !name.ends_with(".tmp") && it->is_regular_file(ec)) out.push_back(it->path());
    }
    std::ranges::sort(out);
    return out;
}

// Nothing in the outbox is for other users; a folder an earlier version made open is closed.
void make_outbox_folder(const std::filesystem::path& dir) {
    create_private_dirs(dir);
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(dir, ec)))
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
}

}  // namespace

LoadedOutbox load_outbox(const std::filesystem::path& data_dir, std::string_view user_id) {
    LoadedOutbox out;
    if (!id_fits_path(user_id)) return out;
    const auto path = outbox_path(data_dir, user_id);
    if (auto entries = read_outbox_file(path)) {
        out.entries = std::move(*entries);
    } else {
        // Kept for the user and for a later start whose key opens it; nothing new depends on it.
        auto aside = set_aside_unreadable(path);
        out.notices.push_back(aside ? std::move(*aside) : std::move(aside.error()));
    }
    std::vector<std::filesystem::path> taken;
    for (const auto& file : set_aside_outboxes(path)) {
        auto file_state = read_store_file(file);
        if (file_state.state != StoreFileState::Read) continue;
        auto entries = parse_outbox(file_state.content);
        if (!entries) continue;
        for (auto& e : *entries)
            if (std::ranges::find(out.entries, e.id, &OutboxEntry::id) == out.entries.end()) out.entries.push_back(std::move(e));
        taken.push_back(file);
    }
    // A set-aside file goes only once the outbox holding its entries is written.
    if (!taken.empty() && save_outbox(data_dir, user_id, out.entries)) {
        std::error_code ec;
        for (const auto& file : taken) std::filesystem::remove(file, ec);
    }
    return out;
}

std::expected<void, std::string> save_outbox(const std::filesystem::path& data_dir, std::string_view user_id,
                                             const std::vector<OutboxEntry>& entries) {
    if (!id_fits_path(user_id)) return std::unexpected(std::string("the user id cannot name a file"));
    nlohmann::ordered_json doc = nlohmann::ordered_json::array();
    for (const auto& e : entries) {
        nlohmann::ordered_json item = {{"id", e.id}, {"conversation_id", e.conversation_id}, {"peer_user_id", e.peer_user_id},
                                       {"text", e.text}, {"sent_at", e.sent_at}};
        if (e.attachment) {
            item["attachment"] = base64_encode(*e.attachment);
            item["attachment_mime"] = e.attachment_mime;
        }
        if (e.seen_at) item["seen_at"] = *e.seen_at;
        if (e.seen_mark) item["seen_mark"] = *e.seen_mark;
        if (e.refusal) item["refusal"] = *e.refusal;
        doc.push_back(std::move(item));
    }
    const std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const auto path = outbox_path(data_dir, user_id);
    // A file this user cannot open now (its key unavailable, its bytes damaged) may still hold
    // messages on their way: it is set aside, never replaced by what was read of it.
    if (const auto state = read_store_file(path).state; state == StoreFileState::Locked || state == StoreFileState::Unreadable) {
        if (auto aside = set_aside_unreadable(path); !aside) return std::unexpected(std::move(aside.error()));
    }
    make_outbox_folder(path.parent_path());
    return write_protected_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace quorvane::crypto
