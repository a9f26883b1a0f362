#pragma once
// The three Noise primitives on OpenSSL: X25519, ChaCha20-Poly1305 and BLAKE2s-256 with its HMAC.
#include "tessaloy/bytes.hpp"
#include "tessaloy/error.hpp"

namespace tessaloy::noise {

inline constexpr std::size_t TAG_LEN = 16;

struct KeyPair {
  Key32 private_key{};
  Key32 public_key{};
};

Result<KeyPair> generate_keypair();
Result<KeyPair> keypair_from_private(const Key32& private_key);
// Fails for a peer key of low order, whose shared secret would be all zero.
Result<Key32> dh(const Key32& private_key, const Key32& public_key);

// ChaCha20-Poly1305 with the Noise nonce: 32 zero bits, then the 64-bit counter little-endian.
Result<Bytes> aead_encrypt(const Key32& key, std::uint64_t nonce, ByteView ad, ByteView plaintext);
Result<Bytes> aead_decrypt(const Key32& key, std::uint64_t nonce, ByteView ad, ByteView ciphertext);

Key32 blake2s(std::initializer_list<ByteView> parts);
Key32 hmac_blake2s(const Key32& key, std::initializer_list<ByteView> parts);

}  // namespace tessaloy::noise
