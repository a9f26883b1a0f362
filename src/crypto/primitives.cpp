#include "crypto/primitives.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "util/text.hpp"

namespace quorvane::crypto {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct MacFree {
    void operator()(EVP_MAC* p) const { EVP_MAC_free(p); }
};
struct MacCtxFree {
    void operator()(EVP_MAC_CTX* p) const { EVP_MAC_CTX_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// The fetched algorithms are looked up once; OpenSSL's implicit fetch per call costs more than
// encrypting a short message.
const EVP_MD* sha256_algorithm() {
    static const EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

EVP_MAC* hmac_algorithm() {
    static std::unique_ptr<EVP_MAC, MacFree> mac{EVP_MAC_fetch(nullptr, "HMAC", nullptr)};
    return mac.get();
}

// HKDF (RFC 5869, section 2) on OpenSSL's HMAC-SHA256: the extract step keyed with the absent
// salt (as many zero bytes as a digest), the expand step keyed with the extract's output. Each
// keeps one context per thread with its digest set once: OpenSSL's own HKDF fetches HMAC and
// SHA-256 anew for every extract and builds a fresh HMAC for every expand, which cost more than
// the rest of a ratchet step.

EVP_MAC_CTX* hmac_sha256_context(ByteView key) {
    std::unique_ptr<EVP_MAC_CTX, MacCtxFree> made{EVP_MAC_CTX_new(hmac_algorithm())};
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    if (made && EVP_MAC_CTX_set_params(made.get(), params) != 1) return nullptr;
    if (made && !key.empty() && EVP_MAC_init(made.get(), key.data(), key.size(), nullptr) != 1) return nullptr;
    return made.release();
}

//! HMAC-SHA256 under the all-zero salt, keyed once; each use starts again from that key.
EVP_MAC_CTX* extract_context() {
    static constexpr std::array<unsigned char, 32> zero_salt{};
    thread_local std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx{hmac_sha256_context(zero_salt)};
    return ctx.get();
}

//! HMAC-SHA256 keyed anew by every expand step.
EVP_MAC_CTX* expand_context() {
    thread_local std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx{hmac_sha256_context({})};
    return ctx.get();
}

const EVP_CIPHER* aes_gcm_algorithm() {
    static const EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return cipher;
}

const unsigned char* ptr(ByteView v) {
    static const unsigned char empty = 0;
    return v.empty() ? &empty : v.data();
}

}  // namespace

bool valid_utf8(std::string_view text) {
    // Most plaintexts are ASCII: eight bytes at a time, any high bit sends the text to the full
    // check.
    std::size_t i = 0;
    std::uint64_t high = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        high |= word;
    }
    for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
    return (high & 0x8080808080808080ULL) == 0 || text::is_valid_utf8(text);
}

void wipe(std::span<std::uint8_t> secret) { OPENSSL_cleanse(secret.data(), secret.size()); }

void random_fill(std::span<std::uint8_t> out) {
    if (out.empty()) return;
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
        throw std::runtime_error("secure random source failed");
}

Bytes random_bytes(std::size_t n) {
    Bytes out(n);
    random_fill(out);
    return out;
}

std::uint32_t random_u32() {
    auto b = random_array<4>();
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

namespace {

//! A SHA-256 context set up once per thread, copied to start each hash: OpenSSL 3.0's init looks
//! the digest up and frees, wipes and allocates its state every time, which a copy partly skips.
EVP_MD_CTX* sha256_started() {
    thread_local std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx{[] {
        EVP_MD_CTX* made = EVP_MD_CTX_new();
        if (made && EVP_DigestInit_ex2(made, sha256_algorithm(), nullptr) != 1) {
            EVP_MD_CTX_free(made);
            made = nullptr;
        }
        return made;
    }()};
    return ctx.get();
}

}  // namespace

std::array<std::uint8_t, 32> sha256(ByteView data) {
    // One context per thread: every body of a page is hashed for the decrypt cache, and a new
    // context per hash costs about as much as hashing a short message.
    thread_local std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx{EVP_MD_CTX_new()};
    EVP_MD_CTX* started = sha256_started();
    std::array<std::uint8_t, 32> out{};
    unsigned int len = 0;
    if (!ctx || !started || EVP_MD_CTX_copy_ex(ctx.get(), started) != 1 ||
        EVP_DigestUpdate(ctx.get(), ptr(data), data.size()) != 1 || EVP_DigestFinal_ex(ctx.get(), out.data(), &len) != 1 ||
        len != 32)
        throw std::runtime_error("SHA-256 failed");
    return out;
}

std::array<char, 16> short_hash_digits(ByteView data) {
    static constexpr char digits[] = "0123456789abcdef";
    const auto digest = sha256(data);
    std::array<char, 16> out{};
    for (std::size_t i = 0; i < 8; ++i) {
        out[2 * i] = digits[digest[i] >> 4];
        out[2 * i + 1] = digits[digest[i] & 0xF];
    }
    return out;
}

std::string short_hash_hex(ByteView data) {
    const auto digits = short_hash_digits(data);
    return std::string(digits.begin(), digits.end());
}

bool hkdf_sha256(ByteView key_material, std::string_view info, std::span<std::uint8_t> out) {
    EVP_MAC_CTX* extract = extract_context();
    EVP_MAC_CTX* expand = expand_context();
    if (!extract || !expand || out.size() > 255 * 32) return false;
    std::array<unsigned char, 32> prk{}, block{};
    std::size_t size = 0;
    bool ok = EVP_MAC_init(extract, nullptr, 0, nullptr) == 1 &&
              EVP_MAC_update(extract, ptr(key_material), key_material.size()) == 1 &&
              EVP_MAC_final(extract, prk.data(), &size, prk.size()) == 1 && size == prk.size();
    // T(i) = HMAC(PRK, T(i-1) | info | i); the first init takes the key, the later ones reuse it.
    for (std::size_t done = 0, i = 1; ok && done < out.size(); ++i) {
        const auto counter = static_cast<unsigned char>(i);
        ok = EVP_MAC_init(expand, i == 1 ? prk.data() : nullptr, i == 1 ? prk.size() : 0, nullptr) == 1 &&
             (i == 1 || EVP_MAC_update(expand, block.data(), block.size()) == 1) &&
             EVP_MAC_update(expand, ptr(as_bytes(info)), info.size()) == 1 && EVP_MAC_update(expand, &counter, 1) == 1 &&
             EVP_MAC_final(expand, block.data(), &size, block.size()) == 1 && size == block.size();
        const std::size_t n = std::min(block.size(), out.size() - done);
        if (ok) std::copy_n(block.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(done));
        done += n;
    }
    OPENSSL_cleanse(prk.data(), prk.size());
    OPENSSL_cleanse(block.data(), block.size());
    return ok;
}

Key32 hkdf_sha256_32(ByteView key_material, std::string_view info) {
    Key32 out{};
    if (!hkdf_sha256(key_material, info, out))
        throw std::logic_error("32 bytes is a valid HKDF-SHA256 output length");
    return out;
}

std::optional<Key32> x25519_public(const Key32& secret) {
    Pkey key{EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret.data(), secret.size())};
    if (!key) return std::nullopt;
    Key32 out{};
    std::size_t len = out.size();
    if (EVP_PKEY_get_raw_public_key(key.get(), out.data(), &len) != 1 || len != 32) return std::nullopt;
    return out;
}

X25519KeyPair x25519_generate() {
    X25519KeyPair pair;
    for (;;) {
        random_fill(pair.secret);
        if (auto pub = x25519_public(pair.secret)) {
            pair.public_key = *pub;
            return pair;
        }
    }
}

std::optional<Key32> x25519(const Key32& secret, const Key32& peer_public) {
    Pkey mine{EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret.data(), secret.size())};
    Pkey theirs{EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer_public.data(), peer_public.size())};
    if (!mine || !theirs) return std::nullopt;
    PkeyCtx ctx{EVP_PKEY_CTX_new(mine.get(), nullptr)};
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), theirs.get()) != 1)
        return std::nullopt;
    Key32 out{};
    std::size_t len = out.size();
    // OpenSSL refuses an all-zero result, which a low-order peer key gives.
    if (EVP_PKEY_derive(ctx.get(), out.data(), &len) != 1 || len != 32) return std::nullopt;
    return out;
}

std::optional<Bytes> aes_gcm_seal(const Key32& key, const Nonce12& nonce, ByteView plaintext,
                                  ByteView associated_data) {
    CipherCtx ctx{EVP_CIPHER_CTX_new()};
    if (!ctx || EVP_EncryptInit_ex2(ctx.get(), aes_gcm_algorithm(), key.data(), nonce.data(), nullptr) != 1)
        return std::nullopt;
    int len = 0;
    if (!associated_data.empty() &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, associated_data.data(), static_cast<int>(associated_data.size())) != 1)
        return std::nullopt;
    Bytes out(plaintext.size() + gcm_tag_size);
    int written = 0;
    if (!plaintext.empty()) {
        if (EVP_EncryptUpdate(ctx.get(), out.data(), &len, plaintext.data(), static_cast<int>(plaintext.size())) != 1)
            return std::nullopt;
        written = len;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &len) != 1) return std::nullopt;
    written += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, gcm_tag_size, out.data() + written) != 1)
        return std::nullopt;
    return out;
}

std::optional<Bytes> aes_gcm_open(const Key32& key, const Nonce12& nonce, ByteView sealed, ByteView associated_data) {
    if (sealed.size() < gcm_tag_size) return std::nullopt;
    const std::size_t body = sealed.size() - gcm_tag_size;
    CipherCtx ctx{EVP_CIPHER_CTX_new()};
    if (!ctx || EVP_DecryptInit_ex2(ctx.get(), aes_gcm_algorithm(), key.data(), nonce.data(), nullptr) != 1)
        return std::nullopt;
    int len = 0;
    if (!associated_data.empty() &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, associated_data.data(), static_cast<int>(associated_data.size())) != 1)
        return std::nullopt;
    Bytes out(body);
    int written = 0;
    if (body > 0) {
        if (EVP_DecryptUpdate(ctx.get(), out.data(), &len, sealed.data(), static_cast<int>(body)) != 1)
            return std::nullopt;
        written = len;
    }
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, gcm_tag_size,
                            const_cast<std::uint8_t*>(sealed.data() + body)) != 1)
        return std::nullopt;
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &len) != 1) {
        wipe(out);
        return std::nullopt;
    }
    return out;
}

AesGcmOpener::AesGcmOpener(const Key32& key) : ctx_(EVP_CIPHER_CTX_new()) {
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
    ready_ = ctx && EVP_DecryptInit_ex2(ctx, aes_gcm_algorithm(), key.data(), nullptr, nullptr) == 1;
}

AesGcmOpener::~AesGcmOpener() { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx_)); }

namespace {

//! The rest of an open once the context holds its key and nonce: the plaintext goes on the end
//! of `out` when the tag verifies and it is valid UTF-8; otherwise `out` is as it was.
bool open_started_text(EVP_CIPHER_CTX* ctx, ByteView sealed, ByteView associated_data, std::string& out) {
    const std::size_t body = sealed.size() - gcm_tag_size;
    int len = 0;
    if (!associated_data.empty() &&
        EVP_DecryptUpdate(ctx, nullptr, &len, associated_data.data(), static_cast<int>(associated_data.size())) != 1)
        return false;
    const std::size_t start = out.size();
    out.resize(start + body);
    auto* dst = reinterpret_cast<unsigned char*>(out.data() + start);
    const auto open = [&] {
        int written = 0;
        if (body > 0) {
            if (EVP_DecryptUpdate(ctx, dst, &len, sealed.data(), static_cast<int>(body)) != 1) return false;
            written = len;
        }
        return EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, gcm_tag_size,
                                   const_cast<std::uint8_t*>(sealed.data() + body)) == 1 &&
               EVP_DecryptFinal_ex(ctx, dst + written, &len) == 1;
    };
    if (!open()) {
        OPENSSL_cleanse(dst, body);
        out.resize(start);
        return false;
    }
    if (!valid_utf8(std::string_view(out).substr(start))) {
        out.resize(start);
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> AesGcmOpener::open_text(const Nonce12& nonce, ByteView sealed, ByteView associated_data) {
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
    if (!ready_ || sealed.size() < gcm_tag_size) return std::nullopt;
    // A new nonce restarts the cipher with the key schedule it already holds.
    if (EVP_DecryptInit_ex2(ctx, nullptr, nullptr, nonce.data(), nullptr) != 1) return std::nullopt;
    std::string out;
    if (!open_started_text(ctx, sealed, associated_data, out)) return std::nullopt;
    return out;
}

bool aes_gcm_open_text_onto(const Key32& key, const Nonce12& nonce, ByteView sealed, ByteView associated_data,
                            std::string& out) {
    // A key for one message (a ratchet's) goes in with its nonce, in one set-up.
    if (sealed.size() < gcm_tag_size) return false;
    CipherCtx ctx{EVP_CIPHER_CTX_new()};
    if (!ctx || EVP_DecryptInit_ex2(ctx.get(), aes_gcm_algorithm(), key.data(), nonce.data(), nullptr) != 1)
        return false;
    return open_started_text(ctx.get(), sealed, associated_data, out);
}

std::optional<std::string> aes_gcm_open_text(const Key32& key, const Nonce12& nonce, ByteView sealed,
                                             ByteView associated_data) {
    std::string out;
    if (!aes_gcm_open_text_onto(key, nonce, sealed, associated_data, out)) return std::nullopt;
    return out;
}

}  // namespace quorvane::crypto
