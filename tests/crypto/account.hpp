#pragma once
// A local user for the tests: an id and a fresh X25519 identity.
#include <string>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"

namespace quorvane::testing {

struct Account {
    std::string id;
    crypto::X25519KeyPair keys = crypto::x25519_generate();
    std::string public_b64() const { return crypto::base64_encode(keys.public_key); }
};

}  // namespace quorvane::testing
