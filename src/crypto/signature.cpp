/*
 * Verifies an Ed25519 signature in one pass: the raw 32 bytes become an OpenSSL key object, and a
 * context set up on it checks the whole message at once.
 */
#include "crypto/signature.hpp"

#include <memory>

#include <openssl/evp.h>

namespace quorvane::crypto {

std::expected<void, SignatureError> ed25519_verify(ByteView public_key, ByteView data, ByteView signature) {
    using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
    using Ctx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
    if (public_key.size() != 32) return std::unexpected(SignatureError::BadKey);
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size()),
            EVP_PKEY_free);
    if (!key) return std::unexpected(SignatureError::BadKey);
    Ctx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The digest type stays null because Ed25519 does its own hashing; naming one makes this setup
    // fail.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return std::unexpected(SignatureError::BadKey);
    // Zero and negative results both count as refusal, so a malformed signature is also a
    // Mismatch.
    if (EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) != 1)
        return std::unexpected(SignatureError::Mismatch);
    return {};
}

}  // namespace quorvane::crypto
