/*
 * Keeps the account's verified peers in memory and in a JSON file, and judges the fingerprints of
 * later keys against them. Loading binds a store to an account and fills it; recording changes
 * memory only, and saving rewrites the whole file from memory. A flag remembers that a file could
 * neither be read nor moved, which makes the next save try it again before writing. The same code
 * names the folder of an account's local history and deletes single conversations from it.
 */
#include "crypto/stores/trust_store.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/store_file.hpp"
#include "crypto/strict_json.hpp"
#include "util/text.hpp"

namespace quorvane::crypto {

namespace {

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Reads the trust file into the store; entries already in memory win over the file's. The line
// for the user when the file had to be kept aside, or could not be.
std::optional<std::string> read_into(VerifiedPeerStore& store, const std::filesystem::path& path) {
    auto file = read_store_file(path);
    // Cleared before each attempt, so it ends true only if this attempt could not move the file
    // away.
    store.file_unread = false;
    if (file.state == StoreFileState::Missing) return std::nullopt;
    if (file.state == StoreFileState::Read) {
        if (auto entries = parse_trust_file_json(as_text(file.content))) {
            // merge leaves keys already present alone: if memory holds "bb" for a peer and the
            // file "aa", "bb" stays. This lets save read a file late without undoing a
            // verification made since load.
            store.entries.merge(*entries);
            return std::nullopt;
        }
    }
    // Earlier verifications are what make a later key change show as "changed": keep them.
    auto aside = set_aside_unreadable(path);
    // The old file is still at `path` when moving failed, and this flag is what stops save from
    // replacing it.
    store.file_unread = !aside;
    return aside ? std::move(*aside) : std::move(aside.error());
}

}  // namespace

// An id that cannot be a file name gives an empty path, which load checks for before touching the
// disk.
std::filesystem::path trust_file_path(const std::filesystem::path& data_dir, std::string_view user_id) {
    if (!id_fits_path(user_id)) return {};
    return data_dir / "trust" / (std::string(user_id) + ".json");
}

std::string trust_file_json(const VerifiedPeerStore& store) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::object();
    for (const auto& [peer, entry] : store.entries)
        entries[peer] = {{"fingerprint", entry.fingerprint}, {"verified_at", entry.verified_at}};
    // The doubled braces make an object with one member; the JSON library reads a list of name and
    // value pairs as an object.
    nlohmann::ordered_json doc = {{"entries", std::move(entries)}};
    // Invalid UTF-8 in an id or fingerprint is written as the replacement character; the default
    // handler would throw and the save would be lost.
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// All or nothing: one entry of the wrong shape rejects the whole text, so read_into keeps the file
// aside instead of silently dropping that peer. An empty "entries" object is valid and gives an
// empty map. Other top-level members are not copied, so the next save does not write them back.
std::optional<std::map<std::string, VerifiedPeerEntry, std::less<>>> parse_trust_file_json(std::string_view text) {
    auto doc = parse_strict_json(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    auto entries = doc->find("entries");
    if (entries == doc->end() || !entries->is_object()) return std::nullopt;
    std::map<std::string, VerifiedPeerEntry, std::less<>> out;
    for (const auto& [peer, entry] : entries->items()) {
        if (!entry.is_object()) return std::nullopt;
        const std::string* fingerprint = json_string(entry, "fingerprint");
        const auto at = json_integer(entry, "verified_at", INT64_MIN, INT64_MAX);
        if (!fingerprint || !at) return std::nullopt;
        out.emplace(peer, VerifiedPeerEntry{*fingerprint, *at});
    }
    return out;
}

VerifiedPeerStore VerifiedPeerStore::load(const std::filesystem::path& data_dir, std::string_view user_id,
                                          std::vector<std::string>* notices) {
    VerifiedPeerStore store;
    const auto path = trust_file_path(data_dir, user_id);
    // The store goes back with an empty `user_id`, and save refuses such a store, so nothing is
    // written for an unfit id.
    if (path.empty()) return store;
    store.user_id = std::string(user_id);
    auto notice = read_into(store, path);
    if (notice && notices) notices->push_back(std::move(*notice));
    return store;
}

std::expected<void, std::string> VerifiedPeerStore::record(std::string_view peer_user_id, std::string_view fingerprint,
                                                           std::int64_t verified_at_ms) {
    // A session without a peer key shows "unknown": verifying it would vouch for nothing.
    if (fingerprint.empty() || fingerprint == unknown_fingerprint)
        return std::unexpected("No security key to verify for this peer");
    // Replaces an earlier entry for the peer, so verifying again after a key change turns its
    // status from Changed back to Verified.
    entries.insert_or_assign(std::string(peer_user_id), VerifiedPeerEntry{std::string(fingerprint), verified_at_ms});
    return {};
}

std::expected<void, std::string> VerifiedPeerStore::save(const std::filesystem::path& data_dir) {
    if (user_id.empty()) return std::unexpected("VerifiedPeerStore::save called before load");
    const auto path = trust_file_path(data_dir, user_id);
    // Retries what load could not finish. If the file now reads, its entries join those in memory;
    // if it can now be moved, the path is free. In both cases the flag is cleared and the write
    // goes ahead; otherwise the reason is returned and the file stays untouched.
    if (file_unread) {
        auto notice = read_into(*this, path);
        if (file_unread) return std::unexpected(notice.value_or("Could not read " + path.filename().string()));
    }
    return write_file_atomic(path, trust_file_json(*this));
}

std::expected<void, std::string> VerifiedPeerStore::mark_verified(const std::filesystem::path& data_dir,
                                                                  std::string_view peer_user_id,
                                                                  std::string_view fingerprint) {
    auto recorded = record(peer_user_id, fingerprint, now_ms());
    // A refused fingerprint ends here, before the file is rewritten.
    if (!recorded) return recorded;
    return save(data_dir);
}

// With "aa" stored, asking about "aa" gives Verified, and "bb" gives Changed along with "aa", so
// the caller can show both. The comparison is exact, so fingerprints must come in the same form
// they were recorded in.
PeerStatus VerifiedPeerStore::status(std::string_view peer_user_id, std::string_view fingerprint) const {
    auto it = entries.find(peer_user_id);
    // record refuses the placeholder, but a file can still hold it; such an entry counts as no
    // verification, or any real key would show as Changed.
    if (it == entries.end() || it->second.fingerprint == unknown_fingerprint) return {};
    if (it->second.fingerprint == fingerprint) return {PeerTrust::Verified, {}};
    return {PeerTrust::Changed, it->second.fingerprint};
}

std::expected<void, std::string> VerifiedPeerStore::check_backend_key(std::string_view peer_user_id,
                                                                      std::string_view public_key_b64) const {
    // Only Changed is an error: a peer that was never verified passes, as there is nothing to
    // compare with. A key that does not decode has an empty fingerprint, which differs from any
    // recorded one and so fails for a verified peer.
    if (status(peer_user_id, key_fingerprint(public_key_b64)).trust == PeerTrust::Changed)
        return std::unexpected(std::string(security_key_changed));
    return {};
}

std::string key_fingerprint(std::string_view public_key_b64) {
    auto key = base64_decode(public_key_b64);
    return key ? short_hash_hex(*key) : std::string();
}

std::filesystem::path vault_dir(const std::filesystem::path& data_dir, std::string_view user_id) {
    if (!id_fits_path(user_id)) return {};
    return data_dir / "vault" / std::string(user_id);
}

std::string vault_dir_text(const std::filesystem::path& data_dir, std::string_view user_id) {
    return text::from_utf8_lossy(vault_dir(data_dir, user_id).string());
}

// Turns "a:é1" into "a__1": the colon and the two-byte letter give one "_" each. The result holds
// no dots or separators, so it is fit to be a single file or folder name.
std::string reduced_conversation_id(std::string_view conversation_id) {
    std::string out;
    std::size_t pos = 0;
    while (pos < conversation_id.size()) {
        const char c = conversation_id[pos];
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // Moves `pos` past the whole character, which is why `c` and `keep` are taken from its
        // first byte beforehand.
        text::next_scalar(conversation_id, pos);  // one "_" per character, however many bytes
        out.push_back(keep ? c : '_');
    }
    return out;
}

void delete_conversation_history(const std::filesystem::path& data_dir, std::string_view user_id,
                                 std::string_view conversation_id) {
    const auto vault = vault_dir(data_dir, user_id);
    if (vault.empty()) return;
    const std::string reduced = reduced_conversation_id(conversation_id);
    std::error_code ec;
    // With an empty name the second path would be the "media" folder itself, and remove_all would
    // delete the media of every conversation.
    if (!reduced.empty()) {
        // Errors go to `ec` and are not reported; a chat without a history file or media is no
        // error, and the second removal runs whatever the first one gave.
        std::filesystem::remove(vault / "chats" / (reduced + ".bin"), ec);
        std::filesystem::remove_all(vault / "media" / reduced, ec);
    }
}

}  // namespace quorvane::crypto
