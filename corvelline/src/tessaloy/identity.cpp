/*
 * Creates key pairs and derives short texts from SHA-256 digests, as emoji or hex, for comparing
 * keys.
 */
#include "tessaloy/identity.hpp"

#include <algorithm>

#include "tessaloy/digest.hpp"
#include "tessaloy/noise/primitives.hpp"

namespace tessaloy {

namespace {

constexpr std::string_view emoji_label = "tessaloy/sas/v1";  // 15 bytes, both peers
static_assert(emoji_label.size() == 15);

// The alphabet is the 64 animal faces and animals from U+1F400 to U+1F43F: each one character of
// four UTF-8 bytes.
std::string emoji(std::uint8_t index) {
  // The index must be below 64, which callers ensure with & 0x3F. Index 5 gives U+1F405, encoded
  // as F0 9F 90 85.
  std::uint32_t cp = 0x1F400 + index;
  return {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
          static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
}

}  // namespace

Result<Identity> Identity::generate() {
  auto kp = noise::generate_keypair();
  if (!kp) return fail(TransportError::crypto("generate_keypair: " + kp.error().detail));
  return Identity{kp->private_key, kp->public_key};
}

std::string emoji_fingerprint(ByteView data, std::size_t count) {
  // A count of 0 still gives one emoji, and 20 gives 12.
  std::size_t n = std::clamp<std::size_t>(count, 1, 12);
  Key32 d = sha256({as_bytes(emoji_label), data});
  std::string out = emoji(d[0] & 0x3F);
  for (std::size_t i = 1; i < n; ++i) {
    auto step = static_cast<std::uint8_t>(i);
    // Each further emoji comes from hashing the previous digest with its step number, so a longer
    // fingerprint of the same data begins with the shorter one.
    d = sha256({d, ByteView(&step, 1)});
    out += emoji(d[0] & 0x3F);
  }
  return out;
}

std::string pair_emoji_fingerprint(const Key32& one, const Key32& other, std::size_t count) {
  // Sorting first makes the joined bytes, and so the emoji, independent of argument order.
  const auto& [low, high] = std::minmax(one, other);
  Bytes both(low.begin(), low.end());
  both.insert(both.end(), high.begin(), high.end());
  return emoji_fingerprint(both, count);
}

std::string sha256_hex(ByteView data) { return to_hex(sha256({data})); }

// Sixteen hex digits show the first 8 bytes of the digest.
std::string short_fingerprint(ByteView data) { return sha256_hex(data).substr(0, 16); }

}  // namespace tessaloy
