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
std::string sha256_hex(ByteView data);
std::string short_fingerprint(ByteView data);

}  // namespace tessaloy
