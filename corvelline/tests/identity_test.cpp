#include <gtest/gtest.h>

#include "tessaloy/identity.hpp"

namespace tessaloy {
namespace {

TEST(Identity, GenerateGivesFreshKeyPairs) {
  auto a = Identity::generate();
  auto b = Identity::generate();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->private_key, b->private_key);
  EXPECT_NE(a->public_key, b->public_key);
}

TEST(Identity, Fingerprints) {
  Bytes data = {1, 2, 3};
  EXPECT_EQ(emoji_fingerprint(data, 0).size(), 4u);
  EXPECT_EQ(emoji_fingerprint(data, 13).size(), 48u);
  EXPECT_EQ(emoji_fingerprint(data, 12).substr(0, 20), emoji_fingerprint(data, 5));
  EXPECT_NE(emoji_fingerprint(data, 5), emoji_fingerprint(Bytes{1, 2, 4}, 5));
  EXPECT_EQ(short_fingerprint({}), "e3b0c44298fc1c14");
  EXPECT_EQ(sha256_hex(as_bytes("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Every emoji is one four-byte character.
  std::string row = emoji_fingerprint(data, 12);
  for (std::size_t i = 0; i < row.size(); i += 4) EXPECT_EQ(static_cast<unsigned char>(row[i]) & 0xF8, 0xF0);
}

}  // namespace
}  // namespace tessaloy
