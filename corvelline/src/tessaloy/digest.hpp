#pragma once
// SHA-256, base64url and the secure random source, on OpenSSL.
#include <string>
#include <string_view>

#include "tessaloy/bytes.hpp"
#include "tessaloy/error.hpp"

namespace tessaloy {

Key32 sha256(std::initializer_list<ByteView> parts);
void random_bytes(std::span<std::uint8_t> out);

std::string base64url_encode(ByteView data);
// Strict: no padding, no characters outside the alphabet, no non-zero spare bits.
std::expected<Bytes, std::string> base64url_decode(std::string_view text);

}  // namespace tessaloy
