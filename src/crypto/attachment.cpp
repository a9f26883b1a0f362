/*
 * Seals a file with AES-GCM and opens it again, handing the key and nonce between the two steps as
 * base64 text.
 */
#include "crypto/attachment.hpp"

#include <stdexcept>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"

namespace quorvane::crypto {

EncryptedAttachment encrypt_attachment(ByteView file) {
    auto key = random_array<32>();
    const auto nonce = random_array<12>();
    auto sealed = aes_gcm_seal(key, nonce, file);
    if (!sealed) throw std::logic_error("32-byte key: attachment encryption");
    EncryptedAttachment out{std::move(*sealed), base64_encode(key), base64_encode(nonce)};
    // Clears only the raw array; the base64 copy in the result still holds the key.
    wipe(key);
    return out;
}

std::optional<Bytes> decrypt_attachment(std::string_view key, std::string_view nonce, ByteView downloaded) {
    auto k = base64_decode_exact<32>(key);
    const auto n = base64_decode_exact<12>(nonce);
    // A key or nonce of another length, such as 16 bytes, ends here before any decryption.
    if (!k || !n) return std::nullopt;
    auto plain = aes_gcm_open(*k, *n, downloaded);
    wipe(*k);
    return plain;
}

}  // namespace quorvane::crypto
