#pragma once
// Trust records: the peers this account verified by comparing safety codes, each with the key
// fingerprint it had then ("trust/{user id}.json", plain indented JSON). A verified peer whose
// key later differs is refused rather than trusted silently.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::crypto {

struct VerifiedPeerEntry {
    std::string fingerprint;
    std::int64_t verified_at = 0;  // milliseconds since 1970-01-01 UTC
    bool operator==(const VerifiedPeerEntry&) const = default;
};

enum class PeerTrust { NotVerified, Verified, Changed };

struct PeerStatus {
    PeerTrust trust = PeerTrust::NotVerified;
    std::string stored_fingerprint;  // for Changed
    bool operator==(const PeerStatus&) const = default;
};

//! The fingerprint the live link reports when a session has no peer key; it proves nothing.
inline constexpr std::string_view unknown_fingerprint = "unknown";
inline constexpr std::string_view security_key_changed = "Security key changed";

struct VerifiedPeerStore {
    std::string user_id;  // empty until loaded for an account
    std::map<std::string, VerifiedPeerEntry, std::less<>> entries;
    //! The file exists but was not read (it could not be kept aside): it is read again before a
    //! write, and never written over unread.
    bool file_unread = false;

    //! A file that cannot be read is kept aside (see store_file.hpp) and the line for the user
    //! goes to `notices`.
    static VerifiedPeerStore load(const std::filesystem::path& data_dir, std::string_view user_id,
                                  std::vector<std::string>* notices = nullptr);
    //! Records the peer in memory as verified at `verified_at_ms`; refuses the placeholder
    //! fingerprint "unknown" without recording anything.
    std::expected<void, std::string> record(std::string_view peer_user_id, std::string_view fingerprint,
                                            std::int64_t verified_at_ms);
    //! Rewrites the file atomically with the records held (a file not read yet is read first).
    std::expected<void, std::string> save(const std::filesystem::path& data_dir);
    //! `record` as of now, then `save`: the record is kept in memory whatever the save gives.
    std::expected<void, std::string> mark_verified(const std::filesystem::path& data_dir, std::string_view peer_user_id,
                                                   std::string_view fingerprint);
    PeerStatus status(std::string_view peer_user_id, std::string_view fingerprint) const;
    //! For a key the backend hands out: "Security key changed" when the peer is verified with
    //! another key, else success.
    std::expected<void, std::string> check_backend_key(std::string_view peer_user_id,
                                                       std::string_view public_key_b64) const;

    bool operator==(const VerifiedPeerStore&) const = default;
};

//! The fingerprint of a public key: the first 16 lowercase hex digits of its SHA-256.
std::string key_fingerprint(std::string_view public_key_b64);

std::filesystem::path trust_file_path(const std::filesystem::path& data_dir, std::string_view user_id);
std::string trust_file_json(const VerifiedPeerStore& store);
std::optional<std::map<std::string, VerifiedPeerEntry, std::less<>>> parse_trust_file_json(std::string_view text);

// The local history vault: "vault/{user id}" with "chats/{id}.bin" and "media/{id}/" per chat.
std::filesystem::path vault_dir(const std::filesystem::path& data_dir, std::string_view user_id);
std::string vault_dir_text(const std::filesystem::path& data_dir, std::string_view user_id);
//! The conversation id with every character but ASCII letters and digits replaced by "_".
std::string reduced_conversation_id(std::string_view conversation_id);
void delete_conversation_history(const std::filesystem::path& data_dir, std::string_view user_id,
                                 std::string_view conversation_id);

}  // namespace quorvane::crypto
