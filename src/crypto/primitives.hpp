#pragma once
// The cryptographic primitives of the encryption code, all from OpenSSL 3: the secure random
// source, SHA-256, HKDF-SHA256 without salt, X25519 and AES-256-GCM with a 12-byte nonce and the
// 16-byte tag appended. Failures are absent results.
#include <optional>
#include <string>
#include <string_view>

#include "crypto/bytes.hpp"

namespace quorvane::crypto {

inline constexpr std::size_t gcm_tag_size = 16;

//! Bytes from the operating system's secure random source (OpenSSL's RAND_bytes).
void random_fill(std::span<std::uint8_t> out);
template <std::size_t N>
std::array<std::uint8_t, N> random_array() {
    std::array<std::uint8_t, N> out{};
    random_fill(out);
    return out;
}
Bytes random_bytes(std::size_t n);
std::uint32_t random_u32();

std::array<std::uint8_t, 32> sha256(ByteView data);
//! The first 8 bytes of the SHA-256 digest as 16 lowercase hexadecimal digits.
std::string short_hash_hex(ByteView data);
//! The same sixteen digits without a string.
std::array<char, 16> short_hash_digits(ByteView data);

//! HKDF-SHA256 (RFC 5869) without salt; `out` is filled in full. False only when OpenSSL fails.
bool hkdf_sha256(ByteView key_material, std::string_view info, std::span<std::uint8_t> out);
//! The 32-byte output, or an internal error with `what` when OpenSSL fails for this length.
Key32 hkdf_sha256_32(ByteView key_material, std::string_view info);

struct X25519KeyPair {
    Key32 secret{};
    Key32 public_key{};
};
//! The public key of a 32-byte secret.
std::optional<Key32> x25519_public(const Key32& secret);
//! A fresh key pair from the secure random source.
X25519KeyPair x25519_generate();
//! The shared secret; nothing for a low-order peer key (an all-zero result).
std::optional<Key32> x25519(const Key32& secret, const Key32& peer_public);

//! Ciphertext followed by the 16-byte tag.
std::optional<Bytes> aes_gcm_seal(const Key32& key, const Nonce12& nonce, ByteView plaintext,
                                  ByteView associated_data = {});
//! The plaintext when the tag verifies; `sealed` is ciphertext then tag.
std::optional<Bytes> aes_gcm_open(const Key32& key, const Nonce12& nonce, ByteView sealed,
                                  ByteView associated_data = {});
//! UTF-8 validity, with plain ASCII (nearly every payload) checked in one quick pass.
bool valid_utf8(std::string_view text);

//! Opens many messages under one key, setting the key up once (a page under one group key).
class AesGcmOpener {
public:
    explicit AesGcmOpener(const Key32& key);
    ~AesGcmOpener();
    AesGcmOpener(const AesGcmOpener&) = delete;
    AesGcmOpener& operator=(const AesGcmOpener&) = delete;
    //! As aes_gcm_open_text under this opener's key.
    std::optional<std::string> open_text(const Nonce12& nonce, ByteView sealed, ByteView associated_data);

private:
    void* ctx_;  // EVP_CIPHER_CTX
    bool ready_ = false;
};

//! As aes_gcm_open, and the plaintext must be valid UTF-8.
std::optional<std::string> aes_gcm_open_text(const Key32& key, const Nonce12& nonce, ByteView sealed,
                                             ByteView associated_data = {});
//! The same onto the end of `out`, which is left as it was when the open fails.
bool aes_gcm_open_text_onto(const Key32& key, const Nonce12& nonce, ByteView sealed, ByteView associated_data,
                            std::string& out);

}  // namespace quorvane::crypto
