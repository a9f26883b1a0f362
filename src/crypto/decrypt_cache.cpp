#include "crypto/decrypt_cache.hpp"

#include <nlohmann/json.hpp>

#include "crypto/primitives.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/store_file.hpp"
#include "crypto/strict_json.hpp"

namespace quorvane::crypto {

namespace {

std::filesystem::path cache_path(const std::filesystem::path& data_dir, std::string_view mine, std::string_view peer) {
    if (!id_fits_path(mine) || !id_fits_path(peer)) return {};
    return data_dir / ("decrypt_cache_" + std::string(mine) + "_" + std::string(peer) + ".json");
}

//! The hash part of an "id:hash" key (ids may hold colons; the hash never does).
std::string_view hash_of_key(std::string_view key) {
    const auto colon = key.rfind(':');
    return colon == std::string_view::npos ? key : key.substr(colon + 1);
}

//! An id-keyed row whose plaintext the ciphertext map gives anyway adds nothing that get finds.
bool redundant(const DecryptCache& cache, const std::string& key, const std::string& plaintext) {
    auto it = cache.by_ciphertext.find(hash_of_key(key));
    return it != cache.by_ciphertext.end() && it->second == plaintext;
}

bool read_text_map(const Json& doc, std::string_view key, DecryptCacheMap& into) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_object()) return false;
    for (const auto& [k, v] : it->items()) {
        if (!v.is_string()) return false;
        into.emplace(k, v.get<std::string>());
    }
    return true;
}

}  // namespace

std::string ciphertext_hash(std::string_view ciphertext) { return std::string(ciphertext_hash_digits(ciphertext).view()); }

CiphertextHash ciphertext_hash_digits(std::string_view ciphertext) {
    return CiphertextHash{short_hash_digits(as_bytes(ciphertext))};
}

std::string decrypt_cache_key(std::string_view id, std::string_view ciphertext) {
    return std::string(id) + ":" + ciphertext_hash(ciphertext);
}

std::optional<std::string> DecryptCache::get_by_ciphertext(std::string_view ciphertext) const {
    const std::string* found = find_by_hash(ciphertext_hash(ciphertext));
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

std::optional<std::string> DecryptCache::get(std::string_view id, std::string_view ciphertext) const {
    const std::string* found = find(id, ciphertext_hash(ciphertext));
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

bool DecryptCache::insert(std::string_view id, std::string_view ciphertext, std::string_view plaintext) {
    return insert_hashed(id, ciphertext_hash(ciphertext), plaintext);
}

const std::string* DecryptCache::find_by_hash(std::string_view hash) const {
    auto it = by_ciphertext.find(hash);
    return it == by_ciphertext.end() ? nullptr : &it->second;
}

const std::string* DecryptCache::find(std::string_view id, std::string_view hash) const {
    // The "id:hash" key is put together on the stack where it fits (message ids are short).
    std::array<char, 96> local;
    std::string heap;
    std::string_view key;
    if (id.size() + 1 + hash.size() <= local.size()) {
        char* end = std::copy(id.begin(), id.end(), local.data());
        *end++ = ':';
        end = std::copy(hash.begin(), hash.end(), end);
        key = std::string_view(local.data(), static_cast<std::size_t>(end - local.data()));
    } else {
        heap.append(id).append(1, ':').append(hash);
        key = heap;
    }
    if (auto it = entries.find(key); it != entries.end()) return &it->second;
    return find_by_hash(hash);
}

bool DecryptCache::insert_hashed(std::string_view id, std::string_view hash, std::string_view plaintext) {
    auto store = [&](DecryptCacheMap& map, std::string key) {
        auto [it, added] = map.try_emplace(std::move(key), plaintext);
        if (added || it->second == plaintext) return added;
        it->second = std::string(plaintext);
        return true;
    };
    std::string key;
    key.reserve(id.size() + 1 + hash.size());
    key.append(id).append(1, ':').append(hash);
    bool changed = store(entries, std::move(key));
    changed = store(by_ciphertext, std::string(hash)) || changed;
    // No row is evicted: many are the only copy of a message whose key is spent. Past the limit
    // the id-keyed rows that the ciphertext map answers identically are folded away instead.
    if (entries.size() > decrypt_cache_fold_limit)
        std::erase_if(entries, [&](const auto& row) { return redundant(*this, row.first, row.second); });
    return changed;
}

std::string decrypt_cache_json(const DecryptCache& cache) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::object();
    for (const auto& [key, plaintext] : cache.entries)
        if (!redundant(cache, key, plaintext)) entries[key] = plaintext;
    nlohmann::ordered_json doc = {{"entries", std::move(entries)}, {"by_ciphertext", cache.by_ciphertext}};
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<DecryptCache> parse_decrypt_cache_json(std::string_view text) {
    auto doc = parse_strict_json(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    DecryptCache cache;
    if (!read_text_map(*doc, "entries", cache.entries)) return std::nullopt;
    if (doc->contains("by_ciphertext") && !read_text_map(*doc, "by_ciphertext", cache.by_ciphertext))
        return std::nullopt;
    return cache;
}

DecryptCache load_decrypt_cache(const std::filesystem::path& data_dir, std::string_view my_user_id,
                                std::string_view peer_user_id, std::vector<std::string>* notices) {
    const auto path = cache_path(data_dir, my_user_id, peer_user_id);
    if (path.empty()) return {};
    auto file = read_store_file(path);
    std::optional<DecryptCache> cache;
    if (file.state == StoreFileState::Read) {
        cache = parse_decrypt_cache_json(as_text(file.content));
        if (cache) return std::move(*cache);
        file.state = StoreFileState::Unreadable;
    }
    std::optional<std::string> notice;
    if (file.state == StoreFileState::Locked) notice = std::string(keyring_locked);
    if (file.state == StoreFileState::Unreadable) {
        auto aside = set_aside_unreadable(path);
        notice = aside ? std::move(*aside) : std::move(aside.error());
    }
    if (notice && notices) notices->push_back(std::move(*notice));
    return {};
}

std::expected<void, std::string> save_decrypt_cache(const DecryptCache& cache, const std::filesystem::path& data_dir,
                                                    std::string_view my_user_id, std::string_view peer_user_id) {
    const auto path = cache_path(data_dir, my_user_id, peer_user_id);
    if (path.empty()) return {};
    return write_protected_file(path, as_bytes(decrypt_cache_json(cache)));
}

void delete_decrypt_cache(const std::filesystem::path& data_dir, std::string_view my_user_id,
                          std::string_view peer_user_id) {
    const auto path = cache_path(data_dir, my_user_id, peer_user_id);
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
}

}  // namespace quorvane::crypto
