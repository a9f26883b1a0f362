#pragma once
// Plaintexts of direct messages already decrypted or sent, per pair of users. A direct message
// can be decrypted once only (its key is spent) and the sender can never decrypt its own, so for
// many messages the cache holds the only readable copy: nothing is ever evicted from it.
#include <array>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::crypto {

//! Rows looked up by a view: a look-up builds no key.
using DecryptCacheMap = std::map<std::string, std::string, std::less<>>;

struct DecryptCache {
    DecryptCacheMap entries;        // "id:hash" -> plaintext
    DecryptCacheMap by_ciphertext;  // "hash" -> plaintext

    std::optional<std::string> get_by_ciphertext(std::string_view ciphertext) const;
    //! The entry of this id, else the entry of the ciphertext alone.
    std::optional<std::string> get(std::string_view id, std::string_view ciphertext) const;
    //! Stores the plaintext under both keys; true when that changed the cache.
    bool insert(std::string_view id, std::string_view ciphertext, std::string_view plaintext);

    // The same by the ciphertext's hash (ciphertext_hash), for a caller that looks a ciphertext
    // up and may then store it: the hash is taken once. The found plaintext is not copied; the
    // pointer holds until the cache changes.
    const std::string* find_by_hash(std::string_view hash) const;
    const std::string* find(std::string_view id, std::string_view hash) const;
    bool insert_hashed(std::string_view id, std::string_view hash, std::string_view plaintext);

    bool operator==(const DecryptCache&) const = default;
};

//! The first 8 bytes of the SHA-256 of the ciphertext text, in lowercase hex.
std::string ciphertext_hash(std::string_view ciphertext);
//! The same in place, for a look-up that allocates nothing.
struct CiphertextHash {
    std::array<char, 16> digits{};
    std::string_view view() const { return {digits.data(), digits.size()}; }
};
CiphertextHash ciphertext_hash_digits(std::string_view ciphertext);
std::string decrypt_cache_key(std::string_view id, std::string_view ciphertext);

//! The id-keyed rows past which the redundant ones (same plaintext as the ciphertext's row) are
//! folded into the ciphertext map.
inline constexpr std::size_t decrypt_cache_fold_limit = 5000;

//! The pair's cache; empty when there is none. A file that cannot be read is kept aside first
//! (it may hold the only readable copy of many messages), and the line for the user goes to
//! `notices`.
DecryptCache load_decrypt_cache(const std::filesystem::path& data_dir, std::string_view my_user_id,
                                std::string_view peer_user_id, std::vector<std::string>* notices = nullptr);
std::expected<void, std::string> save_decrypt_cache(const DecryptCache& cache, const std::filesystem::path& data_dir,
                                                    std::string_view my_user_id, std::string_view peer_user_id);
void delete_decrypt_cache(const std::filesystem::path& data_dir, std::string_view my_user_id,
                          std::string_view peer_user_id);

//! The file's JSON (compact: rows the ciphertext map already answers are left out) and its reader.
std::string decrypt_cache_json(const DecryptCache& cache);
std::optional<DecryptCache> parse_decrypt_cache_json(std::string_view text);

}  // namespace quorvane::crypto
