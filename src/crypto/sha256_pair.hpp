#pragma once
// SHA-256 of two messages at once. Every body of a page is hashed for its decrypt-cache key, and
// one hash is a chain of rounds each waiting on the last: with the processor's SHA instructions
// two independent chains run in the time of little more than one. Elsewhere two hashes by OpenSSL.
#include <array>

#include "crypto/bytes.hpp"

namespace quorvane::crypto {

using Sha256Digest = std::array<std::uint8_t, 32>;

//! The digests of `first` and `second`, as `sha256` gives each.
std::array<Sha256Digest, 2> sha256_pair(ByteView first, ByteView second);

//! Whether `sha256_pair` runs on the processor's SHA instructions here.
bool sha256_pair_uses_sha_instructions();

}  // namespace quorvane::crypto
