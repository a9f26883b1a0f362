#pragma once
// Direct-message ratchet sessions: both users derive the same two hash chains from their identity
// keys; each side sends on one chain, and every message takes a fresh key from the sender's
// chain. The wire text is base64 of "VKR3", the chain id, the message number (little-endian),
// the nonce and the AES-256-GCM output.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/bytes.hpp"

namespace quorvane::crypto {

//! The widest gap of message numbers a receiver steps over, and how many stepped-over keys it
//! keeps when more pile up.
inline constexpr std::uint32_t max_skip = 512;
inline constexpr std::size_t skipped_kept = 256;
inline constexpr std::size_t vkr3_min_size = 37;

struct ChainStep {
    Key32 next_chain;
    Key32 message_key;
};
ChainStep chain_step(const Key32& chain_key);

struct RatchetSession {
    std::filesystem::path path;  // empty when an id cannot form a file name: memory only
    std::string peer_user_id;
    Key32 peer_public_key{};
    Key32 send_ck{};
    Key32 recv_ck{};
    std::uint32_t send_n = 0;
    std::uint32_t recv_n = 0;
    std::uint8_t my_chain_id = 0;
    std::map<std::uint32_t, Key32> skipped;
    //! Why the last decrypt's new state could not be saved (the session stayed as it was saved).
    std::optional<std::string> last_save_error;

    //! The wire text; the sending chain advances and the session is saved. When the save fails
    //! the session stays where it was and the error says why: a message sent from a state that
    //! is not on disk would reuse its number and key after the next start.
    std::expected<std::string, std::string> encrypt(std::string_view plaintext, std::string_view associated_data);
    //! The plaintext (valid UTF-8). The session changes, and is saved, only when the tag verifies:
    //! a forged or damaged message never costs a real message its key. When the save fails the
    //! plaintext is still given, the session stays as saved and `last_save_error` says why.
    std::optional<std::string> decrypt(std::string_view wire, std::string_view associated_data);
    //! The same, changing the session in memory only: the caller saves it, after it has stored
    //! the plaintext somewhere that outlives the key this spent.
    std::optional<std::string> decrypt_unsaved(std::string_view wire, std::string_view associated_data);
    //! The same from the wire text's decoded bytes (direct_ciphertext_bytes_onto), for a caller
    //! that has decoded them already.
    std::optional<std::string> decrypt_wire_unsaved(ByteView wire_bytes, std::string_view associated_data);
    //! The same onto the end of `out` (left as it was when the message does not open).
    bool decrypt_wire_unsaved_onto(ByteView wire_bytes, std::string_view associated_data, std::string& out);
    //! Steps the receiving chain to `n`, keeping the stepped-over keys; refused for a gap above 512.
    bool advance_to(std::uint32_t n);
    //! Writes the session file atomically; callers ignore the error.
    std::expected<void, std::string> save() const;

    bool operator==(const RatchetSession&) const = default;

private:
    struct ReceivePlan {
        Key32 chain_key;
        std::uint32_t next_n;
        std::vector<std::pair<std::uint32_t, Key32>> stepped;
    };
    std::optional<ReceivePlan> plan_advance(std::uint32_t n) const;
    void commit(ReceivePlan& plan);
};

//! The session with a peer: the stored one when it was derived from `peer_key_b64`, else a fresh
//! one derived from the two identity keys (and saved). A file that cannot be read is kept aside
//! first, and the line for the user goes to `notices`. Nothing when a fresh session is needed and
//! the peer key is not 32 bytes of base64 (or no shared secret results), and nothing while the
//! stored session cannot be opened for now (a locked keyring): a fresh one would reuse numbers.
std::optional<RatchetSession> open_ratchet_session(const std::filesystem::path& data_dir, std::string_view my_user_id,
                                                   std::string_view peer_user_id, const Key32& my_secret,
                                                   std::string_view peer_key_b64,
                                                   std::vector<std::string>* notices = nullptr);
//! Removes the session file and its legacy predecessor; errors are ignored.
void delete_ratchet_session_files(const std::filesystem::path& data_dir, std::string_view my_user_id,
                                  std::string_view peer_user_id);

//! The session file's JSON and its reader (nothing for anything but the exact stored form).
std::string session_json(const RatchetSession& session);
std::optional<RatchetSession> parse_session_json(std::string_view text);

//! The associated data of a direct message: label, conversation id, then both user ids in byte order.
std::string direct_associated_data(std::string_view conversation_id, std::string_view my_user_id,
                                   std::string_view peer_user_id);

//! Whether a text is a direct-message ciphertext ("VKR3" or the older "VKR2", over 20 bytes).
bool is_direct_ciphertext(std::string_view text);
//! The same, decoding the whole text onto the end of `out`, which is left as it was when false.
bool direct_ciphertext_bytes_onto(std::string_view text, Bytes& out);

}  // namespace quorvane::crypto
