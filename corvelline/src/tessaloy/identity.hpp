#pragma once
// A node's static X25519 key pair, and the short texts people compare keys by.
#include <string>

#include "tessaloy/bytes.hpp"
#include "tessaloy/error.hpp"

namespace tessaloy {

struct Identity {
  Key32 private_key{};
  Key32 public_key{};

  static Result<Identity> generate();
  bool operator==(const Identity&) const = default;
};

std::string emoji_fingerprint(ByteView data, std::size_t count);
// The emoji of a pair of static keys, the same whichever side asks: the lower key first, then
// the other. It changes only when one of the keys does.
std::string pair_emoji_fingerprint(const Key32& one, const Key32& other, std::size_t count);
std::string sha256_hex(ByteView data);
std::string short_fingerprint(ByteView data);

}  // namespace tessaloy
