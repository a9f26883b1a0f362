#pragma once
// Group keys: one 32-byte key per group, channel or voice conversation, sealed for every member
// with the member's X25519 public key, and the "VGK1" message text encrypted under it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/bytes.hpp"
#include "crypto/primitives.hpp"

namespace quorvane::crypto {

inline constexpr std::size_t vgk1_min_size = 36;

struct SealedGroupKey {
    std::string eph_public_key;  // base64 of 32 bytes (44 characters)
    std::string sealed_key;      // base64 of nonce, encrypted key and tag (80 characters)
};

//! Seals `group_key` for one member under a fresh ephemeral key; nothing for a bad member key.
std::optional<SealedGroupKey> seal_group_key_for_member(std::string_view member_public_key_b64, const Key32& group_key);
//! Opens the own package with the identity secret; nothing when it was not sealed for this key.
std::optional<Key32> open_group_key_package(const Key32& my_secret, std::string_view eph_public_key_b64,
                                            std::string_view sealed_key_b64);

//! The message key of one epoch under a group key.
Key32 group_message_key(const Key32& group_key, std::uint32_t epoch);
std::string group_associated_data(std::string_view conversation_id, std::uint32_t epoch);

std::optional<std::string> encrypt_group_message(const Key32& group_key, std::uint32_t epoch,
                                                 std::string_view conversation_id, std::string_view plaintext);
//! The epoch is the message's own; the store's epoch plays no part.
std::optional<std::string> decrypt_group_message(const Key32& group_key, std::string_view conversation_id,
                                                 std::string_view text);

//! Decrypts many messages of one conversation, deriving each epoch's message key once.
class GroupDecryptor {
public:
    GroupDecryptor(const Key32& group_key, std::string_view conversation_id);
    ~GroupDecryptor();
    GroupDecryptor(const GroupDecryptor&) = delete;
    GroupDecryptor& operator=(const GroupDecryptor&) = delete;
    std::optional<std::string> decrypt(std::string_view text);
    //! The same for a text already base64-decoded.
    std::optional<std::string> decrypt_bytes(const Bytes& bytes);

private:
    Key32 group_key_;
    std::string conversation_id_;
    std::optional<std::uint32_t> epoch_;
    std::optional<AesGcmOpener> opener_;  // under the current epoch's message key
    std::string associated_data_;
};

//! Whether a text is a group ciphertext worth decrypting: "VGK1" and at least 37 bytes.
bool is_group_ciphertext(std::string_view text);
//! The decoded bytes of a text that is a group ciphertext worth decrypting.
std::optional<Bytes> group_ciphertext_bytes(std::string_view text);
//! The same into `out`, whose memory is reused from message to message of a page.
bool group_ciphertext_bytes_into(std::string_view text, Bytes& out);

}  // namespace quorvane::crypto
