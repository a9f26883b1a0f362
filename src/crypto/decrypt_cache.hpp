#pragma once
// Plaintexts of direct messages already decrypted or sent, per pair of users. A direct message
// can be decrypted once only (its key is spent) and the sender can never decrypt its own, so for
// many messages the cache holds the only readable copy: nothing is ever evicted from it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvane::crypto {

//! A ciphertext's row: the first 8 bytes of the SHA-256 of its text, read big-endian, so that
//! its 16 lowercase hex digits are the key the file holds.
enum class CiphertextKey : std::uint64_t {};
CiphertextKey ciphertext_key(std::string_view ciphertext);
//! The keys of many ciphertexts (`keys` as long as `ciphertexts`), hashed two at a time.
void ciphertext_keys(std::span<const std::string_view> ciphertexts, std::span<CiphertextKey> keys);
//! The key's 16 digits, as the file writes them; and back (nothing for any other text).
std::string ciphertext_key_hex(CiphertextKey key);
std::optional<CiphertextKey> ciphertext_key_from_hex(std::string_view digits);
//! The digits of the ciphertext's key.
std::string ciphertext_hash(std::string_view ciphertext);
std::string decrypt_cache_key(std::string_view id, std::string_view ciphertext);

//! A key is already the start of a SHA-256 digest, so it serves as its own hash, mixed with a
//! secret of each table: a peer who grinds ciphertexts can choose their keys, but cannot aim
//! them at one bucket.
struct CiphertextKeyHash {
    std::uint64_t secret = random_table_secret();
    std::size_t operator()(CiphertextKey key) const {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(key) ^ secret);
    }
    static std::uint64_t random_table_secret();
};

//! Rows looked up by a view: a look-up builds no key.
using DecryptCacheMap = std::map<std::string, std::string, std::less<>>;

struct DecryptCache {
    //! "id:hash" rows that the ciphertext's row does not answer alike. A ciphertext gives one
    //! plaintext, so only older clients' files and a second plaintext under a key already taken
    //! put rows here.
    DecryptCacheMap entries;
    //! One row per ciphertext: it answers every message that carries that ciphertext. Hashed,
    //! so a page's look-up and store each touch one bucket however large the cache grows.
    std::unordered_map<CiphertextKey, std::string, CiphertextKeyHash> by_ciphertext;
    //! Rows of the file's ciphertext map under a key that is no hash: no look-up finds them, and
    //! they are written back as they were read.
    DecryptCacheMap unkeyed;

    std::optional<std::string> get_by_ciphertext(std::string_view ciphertext) const;
    //! The row of this id, else the row of the ciphertext alone.
    std::optional<std::string> get(std::string_view id, std::string_view ciphertext) const;
    //! Stores the plaintext so that `get(id, ciphertext)` gives it; true when that changed the cache.
    bool insert(std::string_view id, std::string_view ciphertext, std::string plaintext);

    // The same by the ciphertext's key, for a caller that looks a ciphertext up and may then
    // store it: the hash is taken once. The found plaintext is not copied; the pointer holds
    // until the cache changes.
    const std::string* find(CiphertextKey key) const;
    const std::string* find(std::string_view id, CiphertextKey key) const;
    //! Moves the plaintext in; the stored row, valid until the cache changes again.
    const std::string& insert(std::string_view id, CiphertextKey key, std::string plaintext, bool& changed);

    //! Room for `more` rows without the table growing in between (a page's worth); never shrinks it.
    void make_room(std::size_t more);

    //! The same rows (two tables' secrets differ, so their own == cannot be used).
    bool operator==(const DecryptCache& other) const;
};

//! The pair's cache; empty when there is none. A file that cannot be read is kept aside first
//! (it may hold the only readable copy of many messages), and the line for the user goes to
//! `notices`.
DecryptCache load_decrypt_cache(const std::filesystem::path& data_dir, std::string_view my_user_id,
                                std::string_view peer_user_id, std::vector<std::string>* notices = nullptr);
//! The caches of `my_user_id` kept aside because they did not open at an earlier start (their key
//! could not be had then): each that opens now is merged into its pair's cache, whose own rows
//! win, and removed once that is saved. One that still does not open is left for a later key.
void read_back_kept_caches(const std::filesystem::path& data_dir, std::string_view my_user_id);
std::expected<void, std::string> save_decrypt_cache(const DecryptCache& cache, const std::filesystem::path& data_dir,
                                                    std::string_view my_user_id, std::string_view peer_user_id);
void delete_decrypt_cache(const std::filesystem::path& data_dir, std::string_view my_user_id,
                          std::string_view peer_user_id);

//! The file's JSON: `entries` ("id:hash" rows the ciphertext map does not answer alike) then
//! `by_ciphertext` ("hash" rows). Its reader takes the files of every earlier client too: rows
//! the ciphertext map answers alike are dropped, and `by_ciphertext` may be missing.
std::string decrypt_cache_json(const DecryptCache& cache);
std::optional<DecryptCache> parse_decrypt_cache_json(std::string_view text);

}  // namespace quorvane::crypto
