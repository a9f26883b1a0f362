#include "crypto/stores/outbox_file.hpp"

#include <nlohmann/json.hpp>

#include "crypto/base64.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/strict_json.hpp"

namespace quorvane::crypto {

bool OutboxEntry::operator==(const OutboxEntry& o) const {
    const bool same_attachment = attachment && o.attachment ? *attachment == *o.attachment : !attachment && !o.attachment;
    return id == o.id && conversation_id == o.conversation_id && peer_user_id == o.peer_user_id && text == o.text &&
           sent_at == o.sent_at && same_attachment && attachment_mime == o.attachment_mime;
}

namespace {

std::filesystem::path outbox_path(const std::filesystem::path& data_dir, std::string_view user_id) {
    return data_dir / "outbox" / (std::string(user_id) + ".json");
}

}  // namespace

std::vector<OutboxEntry> load_outbox(const std::filesystem::path& data_dir, std::string_view user_id) {
    std::vector<OutboxEntry> out;
    if (!id_fits_path(user_id)) return out;
    const auto bytes = read_protected_file(outbox_path(data_dir, user_id));
    if (!bytes) return out;
    const auto doc = parse_strict_json(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!doc || !doc->is_array()) return out;
    for (const auto& item : *doc) {
        if (!item.is_object()) continue;
        const auto* id = json_string(item, "id");
        const auto* conversation = json_string(item, "conversation_id");
        const auto* peer = json_string(item, "peer_user_id");
        const auto* text = json_string(item, "text");
        const auto at = json_integer(item, "sent_at", 0, INT64_MAX);
        if (!id || !conversation || !peer || !text || !at) continue;
        OutboxEntry entry{*id, *conversation, *peer, *text, *at};
        if (item.contains("attachment")) {
            // An attachment that does not read is not sent as a text alone: the entry stays out.
            const auto* bytes = json_string(item, "attachment");
            const auto* mime = json_string(item, "attachment_mime");
            auto decoded = bytes ? base64_decode(*bytes) : std::nullopt;
            if (!decoded || !mime) continue;
            entry.attachment = std::make_shared<const Bytes>(std::move(*decoded));
            entry.attachment_mime = *mime;
        }
        out.push_back(std::move(entry));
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
        doc.push_back(std::move(item));
    }
    const std::string text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const auto path = outbox_path(data_dir, user_id);
    std::error_code ec;
    // A file this user cannot open now (its key unavailable, its bytes damaged) may still hold
    // messages on their way: it is kept rather than replaced by what was read of it.
    if (std::filesystem::exists(path, ec) && !read_protected_file(path))
        return std::unexpected(std::string("the outbox on disk cannot be read, so it is left as it is"));
    std::filesystem::create_directories(path.parent_path(), ec);
    return write_protected_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace quorvane::crypto
