#pragma once
// Ed25519 signature checks (RFC 8032, the plain scheme) through OpenSSL 3.
#include <expected>
#include <string>

#include "crypto/bytes.hpp"

namespace quorvane::crypto {

enum class SignatureError { BadKey, Mismatch };

//! Success when `signature` (64 bytes) signs `data` under the 32-byte `public_key`.
std::expected<void, SignatureError> ed25519_verify(ByteView public_key, ByteView data, ByteView signature);

}  // namespace quorvane::crypto
