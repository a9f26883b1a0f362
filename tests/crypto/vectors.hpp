/*
 * Loads the Python vectors and turns their base64 and hex strings into bytes for the tests.
 */
#pragma once
// The vectors that tests/crypto/vectors/vectors.py made with Python's cryptography package.
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "crypto/base64.hpp"

namespace quorvane::testing {

// Parsed on the first call, then shared read-only by later callers.
inline const nlohmann::json& python_vectors() {
    static const nlohmann::json doc = [] {
        std::ifstream in(QUORVANE_CRYPTO_VECTORS);
        return nlohmann::json::parse(in);
    }();
    return doc;
}

inline crypto::Key32 key_b64(const nlohmann::json& text) { return *crypto::base64_decode_exact<32>(text.get<std::string>()); }

// Two digits make a byte: "0aff" gives 0x0a, 0xff. A single last digit is dropped.
inline crypto::Bytes hex(std::string_view text) {
    crypto::Bytes out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

}  // namespace quorvane::testing
