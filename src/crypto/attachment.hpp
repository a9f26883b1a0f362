#pragma once
// Attachment files are uploaded as bare AES-256-GCM output under a fresh key and nonce, which
// travel only inside the encrypted message payload.
#include <optional>
#include <string>
#include <string_view>

#include "crypto/bytes.hpp"

namespace quorvane::crypto {

struct EncryptedAttachment {
    Bytes ciphertext;   // the encrypted file followed by the 16-byte tag
    std::string key;    // base64 of 32 bytes
    std::string nonce;  // base64 of 12 bytes
};

EncryptedAttachment encrypt_attachment(ByteView file);
std::optional<Bytes> decrypt_attachment(std::string_view key, std::string_view nonce, ByteView downloaded);

}  // namespace quorvane::crypto
