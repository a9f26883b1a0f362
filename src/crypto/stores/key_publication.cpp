/*
 * Records when an account's public key was published and during which spans another key stood in
 * its place, so a message's send time can tell whether it was sealed for a different key. Notes go
 * through `note_key_publication`, which reads the record, applies the note and writes only on a
 * change. A record belongs to one public key; a stored one for another key counts as blank. Spans
 * are appended in order, and only the last may be open.
 */
#include "crypto/stores/key_publication.hpp"

#include <algorithm>
#include <climits>

#include <nlohmann/json.hpp>

#include "crypto/bytes.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/strict_json.hpp"

namespace quorvane::crypto {

namespace {

// Absent and malformed both return nothing; only malformed sets `bad`, which lets the parser
// accept a missing time yet refuse a wrong one.
std::optional<std::int64_t> optional_time(const Json& object, std::string_view key, bool& bad) {
    if (!object.contains(key)) return std::nullopt;
    auto at = json_integer(object, key, INT64_MIN, INT64_MAX);
    if (!at) bad = true;
    return at;
}

}  // namespace

bool sent_for_another_key(const KeyPublication& record, std::int64_t sent_at) {
    // Without `made_at` the start of the key is unknown, so only the spans can decide. With it and
    // no publication yet, every time counts as sent for another key.
    if (record.made_at && (!record.first_published_at || sent_at < *record.first_published_at)) return true;
    return std::ranges::any_of(record.elsewhere, [&](const ElsewhereSpan& span) {
        // Spans include their start and exclude their end: for 100 to 200, a message at 100 or 199
        // matches and one at 200 does not. An open span matches everything from its start on.
        return sent_at >= span.from && (!span.until || sent_at < *span.until);
    });
}

// Returns whether the record changed, which tells the caller if a write is needed.
bool apply_key_note(KeyPublication& record, const KeyNote& note) {
    auto& spans = record.elsewhere;
    const bool open = !spans.empty() && !spans.back().until;
    switch (note.kind) {
    case KeyNote::Kind::Published: {
        bool changed = false;
        if (open) {
            // The end never falls before the start. A span opened at 100 and closed by a note at
            // 90 becomes 100 to 100, which matches no time.
            spans.back().until = std::max(note.at, spans.back().from);
            changed = true;
        }
        // Set once: later publications must not move it, or messages sent since the first one
        // would count as sealed for another key.
        if (record.made_at && !record.first_published_at) {
            record.first_published_at = note.at;
            changed = true;
        }
        return changed;
    }
    case KeyNote::Kind::Elsewhere:
        // A repeated note keeps the earlier start and the rule of a single open span.
        if (open) return false;
        spans.push_back(ElsewhereSpan{note.at, std::nullopt});
        return true;
    }
    return false;
}

std::filesystem::path key_publication_path(const std::filesystem::path& data_dir, std::string_view user_id) {
    if (!id_fits_path(user_id)) return {};
    return data_dir / ("tessaloy_" + std::string(user_id) + ".publication.json");
}

std::string key_publication_json(const KeyPublication& record) {
    nlohmann::ordered_json doc = {{"public_key", record.public_key}};
    if (record.made_at) doc["made_at"] = *record.made_at;
    if (record.first_published_at) doc["first_published_at"] = *record.first_published_at;
    nlohmann::ordered_json spans = nlohmann::ordered_json::array();
    for (const auto& span : record.elsewhere) {
        nlohmann::ordered_json one = {{"from", span.from}};
        if (span.until) one["until"] = *span.until;
        spans.push_back(std::move(one));
    }
    doc["elsewhere"] = std::move(spans);
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<KeyPublication> parse_key_publication_json(std::string_view text) {
    auto doc = parse_strict_json(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    const std::string* key = json_string(*doc, "public_key");
    if (!key) return std::nullopt;
    KeyPublication record{*key, {}, {}, {}};
    bool bad = false;
    record.made_at = optional_time(*doc, "made_at", bad);
    record.first_published_at = optional_time(*doc, "first_published_at", bad);
    // Written by every version that keeps spans; a record without them knows of none.
    if (auto spans = doc->find("elsewhere"); spans != doc->end()) {
        if (!spans->is_array()) return std::nullopt;
        for (const auto& span : *spans) {
            if (!span.is_object()) return std::nullopt;
            const auto from = json_integer(span, "from", INT64_MIN, INT64_MAX);
            if (!from) return std::nullopt;
            record.elsewhere.push_back(ElsewhereSpan{*from, optional_time(span, "until", bad)});
        }
    }
    // One malformed time refuses the whole record, spans included, so `read_record` sets the file
    // aside instead of using half of it.
    if (bad) return std::nullopt;
    return record;
}

namespace {

// The record of `public_key`; none when the file could not be read nor kept aside, so that
// nothing is written over it.
std::optional<KeyPublication> read_record(const std::filesystem::path& path, std::string_view public_key,
                                          StoreNotices* notices) {
    KeyPublication fresh{std::string(public_key), {}, {}, {}};
    if (path.empty()) return fresh;
    auto file = read_store_file(path);
    if (file.state == StoreFileState::Missing) return fresh;
    if (file.state == StoreFileState::Read) {
        auto record = parse_key_publication_json(as_text(file.content));
        if (record && record->public_key == public_key) return std::move(*record);
        // A readable record of a different key is not set aside; the next save for this key
        // replaces it.
        if (record) return fresh;
    }
    auto aside = set_aside_unreadable(path);
    if (notices) notices->push_back(aside ? *aside : aside.error());
    if (!aside) return std::nullopt;
    return fresh;
}

}  // namespace

KeyPublication load_key_publication(const std::filesystem::path& data_dir, std::string_view user_id,
                                    std::string_view public_key, StoreNotices* notices) {
    auto record = read_record(key_publication_path(data_dir, user_id), public_key, notices);
    // A file that could be neither read nor moved also gives a blank record here, which matches no
    // send time. `note_key_publication` uses `read_record` directly because it must tell that case
    // apart before writing.
    return record ? std::move(*record) : KeyPublication{std::string(public_key), {}, {}, {}};
}

std::expected<void, std::string> save_key_publication(const std::filesystem::path& data_dir,
                                                      std::string_view user_id, const KeyPublication& record) {
    const auto path = key_publication_path(data_dir, user_id);
    if (path.empty()) return std::unexpected("user id cannot name a key file");
    return write_file_atomic(path, key_publication_json(record));
}

std::expected<void, std::string> note_key_publication(const std::filesystem::path& data_dir,
                                                      std::string_view user_id, std::string_view public_key,
                                                      const KeyNote& note, StoreNotices* notices) {
    const auto path = key_publication_path(data_dir, user_id);
    auto record = read_record(path, public_key, notices);
    if (!record) return std::unexpected("Could not read " + path.filename().string());
    // A Published note on a blank record changes nothing, so it succeeds without creating a file.
    if (!apply_key_note(*record, note)) return {};
    return save_key_publication(data_dir, user_id, *record);
}

}  // namespace quorvane::crypto
