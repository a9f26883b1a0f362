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

// The pair's code is the same from either side and follows the keys alone. The expected emoji
// were computed apart from this code, with Python's hashlib: SHA-256 of the label
// "tessaloy/sas/v1" and the lower key then the higher, each further emoji from the SHA-256 of
// the digest before and its index, the low six bits of the first byte above U+1F400.
TEST(Identity, PairFingerprintIsEitherSidesAndFollowsTheKeys) {
  Key32 a{}, b{}, c{};
  a.fill(0x11);
  b.fill(0x0f);
  b[31] = 0xff;  // lower than a
  c = b;
  c[31] = 0xfe;
  const std::string pair = "\U0001F433\U0001F42C\U0001F416\U0001F430\U0001F428";
  EXPECT_EQ(pair_emoji_fingerprint(a, b, 5), pair);
  EXPECT_EQ(pair_emoji_fingerprint(b, a, 5), pair);
  // Not the other order: that is another code.
  Bytes higher_first(a.begin(), a.end());
  higher_first.insert(higher_first.end(), b.begin(), b.end());
  EXPECT_EQ(emoji_fingerprint(higher_first, 5),
            "\U0001F416\U0001F413\U0001F406\U0001F42D\U0001F43C");
  // One bit of one key: another code.
  EXPECT_EQ(pair_emoji_fingerprint(a, c, 5), "\U0001F417\U0001F433\U0001F436\U0001F421\U0001F403");
}

}  // namespace
}  // namespace tessaloy
