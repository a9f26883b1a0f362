/*
 * Checks the message codec in both directions: values must survive encoding and decoding, and
 * hand-written bytes must decode to a known kind or an exact error text. The first byte selects
 * the kind, integers are big-endian, and names and types carry a two-byte length. Rewording an
 * error in the codec breaks the table here.
 */
#include <gtest/gtest.h>

#include "tessaloy/protocol.hpp"

namespace tessaloy {
namespace {

using namespace msg;

// Folds success and failure into one string, so that a table row can expect either a kind name or
// an error.
std::string decoded(const Bytes& b) {
  auto m = decode(b);
  return m ? std::string(kind_name(*m)) : m.error().to_string();
}

TEST(AppMessage, EveryKindRoundTrips) {
  const AppMessage all[] = {
      Text{"h\xC3\xA9llo"}, Binary{{0xFF, 0}}, FileMeta{1, 1ull << 40, "image/png", "a.png"},
      FileChunk{2, 3, {9, 9}}, FileEnd{4, std::nullopt}, FileEnd{4, "abc"},
      MediaStart{5, MediaKind::Photo, 640, 480, "image/jpeg"}, MediaFrame{5, 7, {1, 2, 3}}, MediaEnd{5},
      Ping{{'a'}}, Pong{{}}, Rekey{}, SasAck{true}, SasAck{false},
      VcOffer{1, 2, 3, "p", "v", "a"}, VcAnswer{{4, 5, 6, "", "vp8", "opus"}},
      VcVideo{1ull << 50, 2, 3, 4, 5, 6, {7}}, VcAudio{9, 8, 7, 48000, 2, {1}}, VcControl{3, 0xDEADBEEF},
  };
  for (const auto& m : all) {
    auto bytes = encode(m);
    ASSERT_TRUE(bytes);
    auto back = decode(*bytes);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, m) << kind_name(m);
  }
  // Pins the byte layout, which a round trip cannot do: the type, the id as 1 2 3 4, 255 for
  // Other, two four-byte numbers, then the length 1 before 'x'.
  EXPECT_EQ(*encode(MediaStart{0x01020304, MediaKind::Other, 1, 2, "x"}),
            (Bytes{0x20, 1, 2, 3, 4, 255, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1, 'x'}));
}

TEST(AppMessage, DecodingEdges) {
  struct Case { Bytes in; const char* out; };
  // In the 0x12 rows the byte after the id tells whether a string follows: 1 with nothing behind
  // it fails, while 2 is accepted and the 0, 5 after it is not read as a length. Bytes(n, type)
  // repeats the type byte and is too short for the fixed fields: 18 bytes of 0x42 fail, 19 decode
  // below.
  const Case cases[] = {
      {{}, "protocol error: empty app message"},
      {{0x05}, "protocol error: unknown msg type 0x05"},
      {{0xF1}, "protocol error: unknown msg type 0xf1"},
      {{0x32}, "Rekey"},
      {{0x32, 1, 2}, "Rekey"},
      {{0x30}, "Ping"},
      {{0x01, 0xC3, 0x28}, "protocol error: text not utf-8"},
      {{0x02, 0xC3, 0x28}, "Binary"},
      {{0x12, 0, 0, 0, 1, 1}, "protocol error: string len truncated"},
      {{0x12, 0, 0, 0, 1, 0}, "FileEnd"},
      {{0x12, 0, 0, 0, 1, 2, 0, 5}, "FileEnd"},
      {{0x12, 0, 0, 0, 1}, "protocol error: file end short"},
      {{0x10, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 1, 'a', 0, 5, 'b'}, "protocol error: string body truncated"},
      {{0x10, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 1, 0xFF, 0, 0}, "protocol error: string not utf-8"},
      {Bytes(12, 0x10), "protocol error: file meta short"},
      {Bytes(8, 0x11), "protocol error: file chunk short"},
      {Bytes(13, 0x20), "protocol error: media start short"},
      {Bytes(8, 0x21), "protocol error: media frame short"},
      {Bytes(4, 0x22), "protocol error: media end short"},
      {Bytes(12, 0x40), "protocol error: vc offer/answer short"},
      {Bytes(12, 0x41), "protocol error: vc offer/answer short"},
      {Bytes(18, 0x42), "protocol error: vc video short"},
      {Bytes(18, 0x43), "protocol error: vc audio short"},
      {Bytes(5, 0x44), "protocol error: vc control short"},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(c.in), c.out);

  EXPECT_EQ(std::get<Ping>(*decode(Bytes{0x30})).data, Bytes{});
  EXPECT_FALSE(std::get<SasAck>(*decode(Bytes{0x33})).ok);
  auto yes = *decode(Bytes{0x33, 2});
  EXPECT_EQ(*encode(yes), (Bytes{0x33, 1}));
  Bytes video(19, 0);
  video[0] = 0x42;
  EXPECT_TRUE(std::get<VcVideo>(*decode(video)).data.empty());
  // Kind bytes 0 and 7 are no error but become Other, so encoding again writes 255 at index 5,
  // after the type and the id.
  for (std::uint8_t kind : {0, 7}) {
    Bytes start = {0x20, 0, 0, 0, 1, kind, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto m = decode(start);
    ASSERT_TRUE(m);
    EXPECT_EQ(std::get<MediaStart>(*m).kind, MediaKind::Other);
    EXPECT_EQ((*encode(*m))[5], 255);
  }
}

TEST(AppMessage, StringLimit) {
  // 65535 is the largest length two bytes can hold; one more has to fail, as it would wrap to 0.
  EXPECT_TRUE(encode(MediaStart{1, MediaKind::Photo, 0, 0, std::string(65535, 'a')}));
  auto r = encode(MediaStart{1, MediaKind::Photo, 0, 0, std::string(65536, 'a')});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "protocol error: string too long");
}

}  // namespace
}  // namespace tessaloy
