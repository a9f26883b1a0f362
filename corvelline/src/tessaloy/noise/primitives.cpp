/*
 * Wraps OpenSSL's EVP calls for X25519 key agreement, ChaCha20-Poly1305 and BLAKE2s; key and
 * cipher failures come back as crypto errors. Two routes lead through the cipher: aead_encrypt and
 * aead_decrypt build a context per call and return new buffers, while Aead keeps one context
 * between messages and writes into the caller's memory. Both form the IV with nonce_bytes and give
 * the same bytes for the same inputs. In Aead, keyed_ records the direction the kept context is
 * set up for, and start uses it to choose between a full key setup and a mere nonce change.
 */
#include "tessaloy/noise/primitives.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace tessaloy::noise {

namespace {

// Deleters for unique_ptr, so that the early error returns below release whatever OpenSSL objects
// exist by then.
struct PkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct PkeyCtxFree { void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); } };
struct CipherCtxFree { void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); } };
struct MdCtxFree { void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); } };
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Reports the oldest queued error, then empties the queue: OpenSSL queues errors per thread, and a
// leftover would be blamed on a later, unrelated failure. With nothing queued, `what` stands
// alone.
std::string openssl_error(const char* what) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return what;
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return std::string(what) + ": " + buf;
}

// The steps of Aead's open share this one message whatever OpenSSL call failed. Clearing the queue
// keeps a rejected message from colouring the next openssl_error.
Status aead_open_failed() {
  ERR_clear_error();
  return fail(TransportError::crypto("authentication tag mismatch"));
}

// Bytes 0 to 3 stay zero and the counter fills 4 to 11, lowest byte first: n = 0x0102 gives out[4]
// = 0x02 and out[5] = 0x01. Shifting makes the result independent of the host's byte order.
std::array<std::uint8_t, 12> nonce_bytes(std::uint64_t n) {
  std::array<std::uint8_t, 12> out{};
  for (int i = 0; i < 8; ++i) out[4 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  return out;
}

Result<Key32> public_of(EVP_PKEY* key) {
  Key32 pub{};
  // Goes in as the room available and comes back as the bytes written, which must be the full 32.
  std::size_t len = pub.size();
  if (EVP_PKEY_get_raw_public_key(key, pub.data(), &len) != 1 || len != 32)
    return fail(TransportError::crypto(openssl_error("x25519 public key")));
  return pub;
}

// Fetched once: OpenSSL 3 looks an algorithm up again on every use of the legacy getters, which
// halves the cipher's throughput on 61 KiB frames.
const EVP_MD* blake2s_md() {
  // Initialised once even when threads race to get here, and held for the life of the process, so
  // callers borrow the pointer and must not free it.
  static EVP_MD* md = EVP_MD_fetch(nullptr, "BLAKE2S-256", nullptr);
  return md;
}

const EVP_CIPHER* chacha20_poly1305() {
  static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr);
  return cipher;
}

}  // namespace

Result<KeyPair> generate_keypair() {
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
  EVP_PKEY* raw = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
    return fail(TransportError::crypto(openssl_error("x25519 keygen")));
  // Ownership passes to key here, so the returns below free the generated key.
  Pkey key(raw);
  KeyPair kp;
  std::size_t len = kp.private_key.size();
  if (EVP_PKEY_get_raw_private_key(key.get(), kp.private_key.data(), &len) != 1)
    return fail(TransportError::crypto(openssl_error("x25519 private key")));
  auto pub = public_of(key.get());
  if (!pub) return fail(pub.error());
  kp.public_key = *pub;
  return kp;
}

// The private half is returned exactly as given; the public half is computed from it by OpenSSL.
Result<KeyPair> keypair_from_private(const Key32& private_key) {
  Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, private_key.data(), private_key.size()));
  if (!key) return fail(TransportError::crypto(openssl_error("x25519 private key")));
  auto pub = public_of(key.get());
  if (!pub) return fail(pub.error());
  return KeyPair{private_key, *pub};
}

Result<Key32> dh(const Key32& private_key, const Key32& public_key) {
  Pkey own(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, private_key.data(), private_key.size()));
  Pkey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, public_key.data(), public_key.size()));
  if (!own || !peer) return fail(TransportError::crypto(openssl_error("x25519 key")));
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(own.get(), nullptr));
  Key32 out{};
  std::size_t len = out.size();
  // The order is fixed: derive_init, then the peer, then derive. The || chain stops at the first
  // failure, so no step runs on a context that an earlier one left unready.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(ctx.get(), out.data(), &len) != 1 || len != 32)
    return fail(TransportError::crypto(openssl_error("x25519 low-order or invalid public key")));
  // OpenSSL refuses an all-zero secret itself; checked again so no build can let one through.
  if (std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0; }))
    return fail(TransportError::crypto("x25519 low-order public key"));
  return out;
}

Result<Bytes> aead_encrypt(const Key32& key, std::uint64_t nonce, ByteView ad, ByteView plaintext) {
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  auto iv = nonce_bytes(nonce);
  // Ciphertext and tag share one buffer: 5 bytes of plaintext give 21, with the tag at offset 5.
  Bytes out(plaintext.size() + TAG_LEN);
  int len = 0, fin = 0;
  // An update with a null output feeds associated data, which must all go in before the first
  // plaintext byte. The tag exists only after the final call, so it is fetched last.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), chacha20_poly1305(), nullptr, key.data(), iv.data()) != 1 ||
      (!ad.empty() && EVP_EncryptUpdate(ctx.get(), nullptr, &len, ad.data(), static_cast<int>(ad.size())) != 1) ||
      EVP_EncryptUpdate(ctx.get(), out.data(), &len, plaintext.data(), static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + len, &fin) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, TAG_LEN, out.data() + plaintext.size()) != 1)
    return fail(TransportError::crypto(openssl_error("chacha20-poly1305 encrypt")));
  return out;
}

Result<Bytes> aead_decrypt(const Key32& key, std::uint64_t nonce, ByteView ad, ByteView ciphertext) {
  if (ciphertext.size() < TAG_LEN) return fail(TransportError::crypto("ciphertext shorter than its tag"));
  std::size_t n = ciphertext.size() - TAG_LEN;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  auto iv = nonce_bytes(nonce);
  Bytes out(n);
  int len = 0, fin = 0;
  // A mutable copy, since the ctrl call takes its argument through a non-const pointer.
  Bytes tag(ciphertext.begin() + static_cast<std::ptrdiff_t>(n), ciphertext.end());
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), chacha20_poly1305(), nullptr, key.data(), iv.data()) != 1 ||
      (!ad.empty() && EVP_DecryptUpdate(ctx.get(), nullptr, &len, ad.data(), static_cast<int>(ad.size())) != 1) ||
      EVP_DecryptUpdate(ctx.get(), out.data(), &len, ciphertext.data(), static_cast<int>(n)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, TAG_LEN, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out.data() + len, &fin) != 1) {
    // `out` already holds decrypted bytes at this point, but they are dropped with it: the caller
    // sees plaintext only when the tag matched.
    ERR_clear_error();
    return fail(TransportError::crypto("authentication tag mismatch"));
  }
  return out;
}

// Keeps this object's own context and forgets only its key, so the next use sets up whatever key
// it is then given. Nothing of `other` is taken, as two owners of one context would free it twice.
Aead& Aead::operator=(const Aead& other) {
  if (this != &other) forget_key();
  return *this;
}

// Leaves the source with no context and unkeyed, so its destructor frees null, a no-op, and a
// later use of it starts afresh.
Aead::Aead(Aead&& other) noexcept : ctx_(std::exchange(other.ctx_, nullptr)), keyed_(std::exchange(other.keyed_, Keyed::None)) {}

Aead& Aead::operator=(Aead&& other) noexcept {
  if (this != &other) {
    // The old context has no other owner and must go before the pointer is overwritten.
    EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx_));
    ctx_ = std::exchange(other.ctx_, nullptr);
    keyed_ = std::exchange(other.keyed_, Keyed::None);
  }
  return *this;
}

Aead::~Aead() { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx_)); }

// Readies the context for one message. When it is already keyed for `use`, the `key` argument is
// not looked at: whoever changes the key must call forget_key first, or messages go on under the
// old one. Changing between sealing and opening sets the key up again.
bool Aead::start(const Key32& key, std::uint64_t nonce, Keyed use) {
  if (!ctx_) ctx_ = EVP_CIPHER_CTX_new();
  auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
  if (!ctx) return false;
  auto iv = nonce_bytes(nonce);
  const int enc = use == Keyed::Seal ? 1 : 0;
  // Keyed for this direction already: a new nonce restarts the cipher and its MAC, also after a
  // failed open.
  if (keyed_ == use) return EVP_CipherInit_ex2(ctx, nullptr, nullptr, iv.data(), enc, nullptr) == 1;
  // Cleared before the setup and set after it, so a failed setup is not mistaken for a keyed
  // context next time.
  keyed_ = Keyed::None;
  if (EVP_CipherInit_ex2(ctx, chacha20_poly1305(), key.data(), iv.data(), enc, nullptr) != 1) return false;
  keyed_ = use;
  return true;
}

Status Aead::seal(const Key32& key, std::uint64_t nonce, ByteView ad, std::initializer_list<ByteView> parts,
                  std::uint8_t* out) {
  // ctx_ can still be null when start fails; `ok` then keeps it out of the calls below.
  bool ok = start(key, nonce, Keyed::Seal);
  auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
  int len = 0;
  if (ok && !ad.empty()) ok = EVP_EncryptUpdate(ctx, nullptr, &len, ad.data(), static_cast<int>(ad.size())) == 1;
  // Running offset into `out`. Parts of 3 and 5 bytes land at 0 and 3, and the tag follows at 8,
  // for 24 bytes in total.
  std::size_t done = 0;
  for (ByteView p : parts) {
    if (!ok || p.empty()) continue;
    ok = EVP_EncryptUpdate(ctx, out + done, &len, p.data(), static_cast<int>(p.size())) == 1;
    done += static_cast<std::size_t>(len);
  }
  if (ok) ok = EVP_EncryptFinal_ex(ctx, out + done, &len) == 1;
  if (ok) done += static_cast<std::size_t>(len);
  if (ok) ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, TAG_LEN, out + done) == 1;
  if (!ok) {
    // The context may have stopped midway, so the next message does a full key setup.
    keyed_ = Keyed::None;
    return fail(TransportError::crypto(openssl_error("chacha20-poly1305 encrypt")));
  }
  return {};
}

// Runs the three steps in one go, each only if the one before succeeded. On failure `out` may hold
// unverified bytes, which the caller must not use.
Status Aead::open(const Key32& key, std::uint64_t nonce, ByteView ad, ByteView ciphertext, std::uint8_t* out) {
  if (ciphertext.size() < TAG_LEN) return fail(TransportError::crypto("ciphertext shorter than its tag"));
  const std::size_t n = ciphertext.size() - TAG_LEN;
  Status step = open_start(key, nonce, ad);
  if (step) step = open_part(ciphertext.first(n), out);
  if (step) step = open_finish(ciphertext.subspan(n));
  return step;
}

Status Aead::open_start(const Key32& key, std::uint64_t nonce, ByteView ad) {
  bool ok = start(key, nonce, Keyed::Open);
  int len = 0;
  if (ok && !ad.empty())
    ok = EVP_DecryptUpdate(static_cast<EVP_CIPHER_CTX*>(ctx_), nullptr, &len, ad.data(), static_cast<int>(ad.size())) == 1;
  return ok ? Status{} : aead_open_failed();
}

// Needs a successful open_start before it, as ctx_ is used unchecked. An empty part returns
// without touching the cipher.
Status Aead::open_part(ByteView ciphertext, std::uint8_t* out) {
  if (ciphertext.empty()) return {};
  int len = 0;
  // A stream cipher: each part's bytes come out at once, whatever its length.
  if (EVP_DecryptUpdate(static_cast<EVP_CIPHER_CTX*>(ctx_), out, &len, ciphertext.data(),
                        static_cast<int>(ciphertext.size())) != 1 ||
      static_cast<std::size_t>(len) != ciphertext.size())
    return aead_open_failed();
  return {};
}

Status Aead::open_finish(ByteView tag) {
  auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
  // The tag arrives as a read-only view, while the ctrl call wants a mutable pointer.
  std::array<std::uint8_t, TAG_LEN> copy{};
  if (tag.size() != TAG_LEN) return aead_open_failed();
  std::copy_n(tag.begin(), TAG_LEN, copy.begin());
  int fin = 0;
  // Somewhere for the final call to point; a stream cipher has no held-back bytes to write there.
  std::uint8_t none[1];
  if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, TAG_LEN, copy.data()) != 1 || EVP_DecryptFinal_ex(ctx, none, &fin) != 1)
    return aead_open_failed();
  return {};
}

// Hashes the parts as one run of bytes with no mark between them: "ab", "c" and "a", "bc" give the
// same digest. Where the boundaries matter, the caller has to encode them.
Key32 blake2s(std::initializer_list<ByteView> parts) {
  Key32 out{};
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  EVP_DigestInit_ex(ctx.get(), blake2s_md(), nullptr);
  for (auto p : parts) EVP_DigestUpdate(ctx.get(), p.data(), p.size());
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx.get(), out.data(), &len);
  return out;
}

Key32 hmac_blake2s(const Key32& key, std::initializer_list<ByteView> parts) {
  // HMAC written out over the hash, block length 64: OpenSSL's HMAC interfaces differ between
  // releases, the construction does not.
  std::array<std::uint8_t, 64> ipad{}, opad{};
  for (std::size_t i = 0; i < 64; ++i) {
    // A 32-byte key is shorter than the block, so it is padded with zeros and needs no hashing
    // first. A key byte 0x01 gives 0x37 and 0x5d; from index 32 on the pads are plain 0x36 and
    // 0x5c.
    std::uint8_t k = i < key.size() ? key[i] : 0;
    ipad[i] = k ^ 0x36;
    opad[i] = k ^ 0x5c;
  }
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  EVP_DigestInit_ex(ctx.get(), blake2s_md(), nullptr);
  EVP_DigestUpdate(ctx.get(), ipad.data(), ipad.size());
  for (auto p : parts) EVP_DigestUpdate(ctx.get(), p.data(), p.size());
  Key32 inner{};
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx.get(), inner.data(), &len);
  // The outer hash: the opad block followed by the inner digest.
  return blake2s({opad, inner});
}

}  // namespace tessaloy::noise
