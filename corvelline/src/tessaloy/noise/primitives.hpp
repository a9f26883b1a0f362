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

// One ChaCha20-Poly1305 context for many messages under one key: the key is set up once and each
// message sets only its nonce. A copy starts without a context of its own.
class Aead {
 public:
  Aead() = default;
  Aead(const Aead&) {}
  Aead& operator=(const Aead& other);
  Aead(Aead&& other) noexcept;
  Aead& operator=(Aead&& other) noexcept;
  ~Aead();

  // Seals the concatenation of `parts` into `out`, which holds their length plus TAG_LEN bytes.
  Status seal(const Key32& key, std::uint64_t nonce, ByteView ad, std::initializer_list<ByteView> parts,
              std::uint8_t* out);
  // Opens `ciphertext` into `out` (its length less TAG_LEN); a failure leaves the context usable.
  Status open(const Key32& key, std::uint64_t nonce, ByteView ad, ByteView ciphertext, std::uint8_t* out);
  // The same open in steps, for a reader that learns from the first bytes where the rest goes:
  // open_start, then open_part over the ciphertext less its tag in order (any lengths), then
  // open_finish with the tag. What the parts wrote is unverified until open_finish succeeds.
  Status open_start(const Key32& key, std::uint64_t nonce, ByteView ad);
  Status open_part(ByteView ciphertext, std::uint8_t* out);
  Status open_finish(ByteView tag);
  // The next use sets the key up again (after a rekey).
  void forget_key() { keyed_ = Keyed::None; }

 private:
  enum class Keyed { None, Seal, Open };
  bool start(const Key32& key, std::uint64_t nonce, Keyed use);
  void* ctx_ = nullptr;  // EVP_CIPHER_CTX
  Keyed keyed_ = Keyed::None;
};

Key32 blake2s(std::initializer_list<ByteView> parts);
Key32 hmac_blake2s(const Key32& key, std::initializer_list<ByteView> parts);

}  // namespace tessaloy::noise
