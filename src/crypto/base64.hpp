#pragma once
// Standard base64 (RFC 4648 section 4) with "=" padding. Decoding is strict: the length is a
// multiple of four, padding only at the end and only as much as needed, and the bits that the
// padding leaves over are zero, so every byte string has exactly one accepted text.
#include <optional>
#include <string>
#include <string_view>

#include "crypto/bytes.hpp"

namespace quorvane::crypto {

std::string base64_encode(ByteView bytes);
std::optional<Bytes> base64_decode(std::string_view text);
//! As base64_decode into `out`, whose memory is reused; false (and `out` unspecified) where it fails.
bool base64_decode_into(std::string_view text, Bytes& out);
//! As base64_decode onto the end of `out`, which is left as it was where it fails.
bool base64_decode_onto(std::string_view text, Bytes& out);
//! The length base64_decode would give, found without decoding; nothing where it fails.
std::optional<std::size_t> base64_decoded_size(std::string_view text);
//! Decodes into `out` without allocating; true only when the text gives exactly its size.
bool base64_decode_exact_into(std::string_view text, std::span<std::uint8_t> out);
//! The decoded bytes when they are exactly N long.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> base64_decode_exact(std::string_view text) {
    std::array<std::uint8_t, N> out{};
    if (!base64_decode_exact_into(text, out)) return std::nullopt;
    return out;
}

}  // namespace quorvane::crypto
