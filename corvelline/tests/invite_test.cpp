/*
 * Checks the invite codec and the rules around it, building on one fixed invite from sample().
 * Tests encode it to bytes or text, damage a copy or change one field, and compare the exact error
 * text, so wording and order of checks are pinned as well as success. The text form is a prefix
 * and base64url over the binary form, which is why both report the same truncation error. The last
 * tests cover credentials, defaults, expiry and the key derived from room and token.
 */
#include <gtest/gtest.h>

#include "tessaloy/digest.hpp"
#include "tessaloy/invite.hpp"

namespace tessaloy {
namespace {

// Both optional fields are set here, so tests reset what they don't want. The lengths matter
// elsewhere: room_id has 12 characters and token 18, and the byte offsets below count on them. The
// expiry lies far in the future.
Invite sample() {
  Invite i;
  i.room_id = "room_id_0001";
  i.token = "token-abcdefgh.123";
  i.expires_at = 4'000'000'000;
  i.addrs = {"127.0.0.1:4000", "[fe80::1]:4000"};
  i.relay_url = "wss://relay.example/base";
  i.host_pk = Key32{};
  i.host_pk->fill(7);
  return i;
}

// Success reads as "ok", so one table can mix inputs that pass with inputs that fail.
std::string error_of(const Result<Invite>& r) { return r ? "ok" : r.error().to_string(); }

TEST(Invite, TextRoundTrips) {
  Invite full = sample();
  Invite bare = sample();
  bare.addrs.clear();
  bare.relay_url.reset();
  bare.host_pk.reset();
  for (const Invite& i : {full, bare}) {
    auto text = i.to_invite_string();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with("ts1:"));
    auto back = Invite::parse(*text);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, i);
    // The longer prefix, no prefix, and white space around the text read the same.
    std::string body = text->substr(4);
    for (std::string t : {"tessaloy:1:" + body, body, " \n\t" + *text + "\r\n "}) {
      auto again = Invite::parse(t);
      ASSERT_TRUE(again) << t;
      EXPECT_EQ(*again, i);
    }
  }
}

// With a relay and no host key the second byte is 1. Room, token and address have a one-byte
// length before them, the expiry is eight bytes big-endian, and the relay URL has a two-byte
// length, here 0, 6.
TEST(Invite, BinaryLayout) {
  Invite i = sample();
  i.addrs = {"a:1"};
  i.host_pk.reset();
  i.relay_url = "ws://r";
  auto b = i.to_bytes();
  ASSERT_TRUE(b);
  Bytes expect = {1, 1, 12};
  expect.insert(expect.end(), i.room_id.begin(), i.room_id.end());
  expect.push_back(18);
  expect.insert(expect.end(), i.token.begin(), i.token.end());
  put_be<std::uint64_t>(expect, i.expires_at);
  expect.insert(expect.end(), {1, 3, 'a', ':', '1', 0, 6, 'w', 's', ':', '/', '/', 'r'});
  EXPECT_EQ(*b, expect);
}

TEST(Invite, DecodingFailures) {
  Bytes good = *sample().to_bytes();
  Bytes trailing = good;
  trailing.push_back(0);
  Bytes v2 = good;
  v2[0] = 2;
  Bytes flags = good;
  flags[1] |= 0xFC;  // unknown flag bits are ignored
  Bytes bad_room = good;
  bad_room[3] = 0xFF;
  // Offset 3 is the first room byte, 15 the token's length and 16 the token's first byte.
  bad_room[3 + 12 + 1] = ' ';  // the token is bad too; encoding errors come first
  struct Case { Bytes in; std::string error; };
  // The one-byte input {2} reports the version and not truncation, so the version is judged before
  // the length of the rest.
  const Case cases[] = {
      {{}, "invalid invite: truncated binary"},
      {{1}, "invalid invite: truncated binary"},
      {{2}, "invalid invite: unsupported invite version 2"},
      {v2, "invalid invite: unsupported invite version 2"},
      {Bytes(good.begin(), good.end() - 1), "invalid invite: truncated binary"},
      {trailing, "invalid invite: trailing 1 bytes in invite"},
      {flags, "ok"},
      {bad_room, "invalid invite: room_id not utf-8"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(Invite::from_bytes(c.in)), c.error);
}

TEST(Invite, TextFailures) {
  EXPECT_EQ(error_of(Invite::parse("ts1:")), "invalid invite: truncated binary");
  EXPECT_EQ(error_of(Invite::parse("abcd/efgh")),
            "invalid invite: use Invite::from_short_code for room/token short codes, or ts1: for full invites");
  EXPECT_TRUE(error_of(Invite::parse("ts1:abcd/efgh")).starts_with("invalid invite: base64url decode: "));
  // Padding and non-zero spare bits are refused.
  EXPECT_TRUE(error_of(Invite::parse("ts1:AQ==")).starts_with("invalid invite: base64url decode: "));
  // AR holds the bits 000000 010001: one byte 0x01 and spare bits 0001, which must be zero. AQ
  // leaves 0000 and decodes to the single byte 1, so the binary decoder then finds it too short.
  EXPECT_TRUE(error_of(Invite::parse("ts1:AR")).starts_with("invalid invite: base64url decode: "));
  EXPECT_EQ(error_of(Invite::parse("ts1:AQ")), "invalid invite: truncated binary");
}

TEST(Invite, Credentials) {
  struct Case { const char* name; std::string value; const char* error; };
  // The bounds are 8 and 64 characters inclusive. "abc defgh" has nine, so it passes the length
  // check and fails on its space. A null error means the value is accepted.
  const Case cases[] = {
      {"room_id", "1234567", "invalid credentials: room_id must be at least 8 characters"},
      {"token", std::string(65, 'a'), "invalid credentials: token must be at most 64 characters"},
      {"token", "abc defgh", "invalid credentials: token must match [A-Za-z0-9_.-]"},
      {"token", std::string(64, 'a'), nullptr},
      {"room_id", "Az09_.-x", nullptr},
  };
  for (const auto& c : cases) {
    auto r = validate_credential(c.name, c.value);
    if (c.error) {
      ASSERT_FALSE(r) << c.value;
      EXPECT_EQ(r.error().to_string(), c.error);
    } else {
      EXPECT_TRUE(r) << c.value;
    }
  }
  for (int n = 0; n < 50; ++n) {
    std::string c = random_credential(24);
    EXPECT_EQ(c.size(), 24u);
    EXPECT_TRUE(validate_credential("token", c));
    // Generated credentials leave out the dot although validation allows it.
    EXPECT_EQ(c.find('.'), std::string::npos);
  }
}

TEST(Invite, CreateFillsDefaultsAndChecks) {
  auto now = *unix_seconds_now();
  auto i = Invite::create({});
  ASSERT_TRUE(i);
  EXPECT_EQ(i->room_id.size(), 16u);
  EXPECT_EQ(i->token.size(), 24u);
  EXPECT_GE(i->expires_at, now + 180);
  // One second of slack, as the clock may tick between reading it above and creating the invite.
  EXPECT_LE(i->expires_at, now + 181);
  EXPECT_FALSE(i->relay_url);

  InviteOptions huge;
  huge.ttl = std::chrono::duration<std::uint64_t>(std::numeric_limits<std::uint64_t>::max());
  // Adding this ttl to the current time would wrap round to a past expiry; the sum stops at the
  // maximum instead.
  EXPECT_EQ(Invite::create(huge)->expires_at, std::numeric_limits<std::uint64_t>::max());

  InviteOptions relay;
  relay.relay_url = " https://relay.example/// ";
  EXPECT_EQ(*Invite::create(relay)->relay_url, "wss://relay.example");

  InviteOptions bad;
  bad.room_id = "short";
  EXPECT_EQ(Invite::create(bad).error().to_string(),
            "invalid credentials: room_id must be at least 8 characters");

  Invite many = sample();
  // The count is stored in one byte, so 255 addresses is the limit; the same holds for the length
  // of an address.
  many.addrs.assign(256, "1.2.3.4:5");
  EXPECT_EQ(many.to_bytes().error().to_string(), "invalid invite: too many addresses");
  Invite long_addr = sample();
  long_addr.addrs = {std::string(256, 'x')};
  EXPECT_EQ(long_addr.to_bytes().error().to_string(), "invalid invite: address too long: " + std::string(256, 'x'));
}

TEST(Invite, Expiry) {
  Invite i = sample();
  // An expiry equal to the current second already counts as expired.
  i.expires_at = *unix_seconds_now();
  auto r = i.check_expiry();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "invite expired at unix " + std::to_string(i.expires_at));
  i.expires_at += 100;
  EXPECT_TRUE(i.check_expiry());
}

TEST(Invite, PskDependsOnBothCredentials) {
  Invite a = sample(), b = sample(), c = sample();
  b.token = "token-abcdefgh.124";
  // A changed expiry must leave the key alone: both sides derive it from room and token.
  c.expires_at = 1;
  EXPECT_NE(derive_psk(a), derive_psk(b));
  EXPECT_EQ(derive_psk(a), derive_psk(c));
  std::string label = "tessaloy/room-psk/v1:";
  EXPECT_EQ(derive_psk(a), sha256({as_bytes(label + a.room_id + "|" + a.token)}));
}

}  // namespace
}  // namespace tessaloy
