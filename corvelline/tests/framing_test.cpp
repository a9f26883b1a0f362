#include <gtest/gtest.h>

#include <algorithm>

#include "tessaloy/framing.hpp"

namespace tessaloy {
namespace {

Bytes header(std::uint32_t msg_id, std::uint32_t index, std::uint32_t count, std::uint32_t total, Bytes payload = {}) {
  return build_fragment({0, msg_id, index, count, total}, payload);
}

std::string outcome(Reassembler& r, const Bytes& frame) {
  auto out = reassemble_fragment(r, frame);
  if (!out) return out.error().to_string();
  if (!*out) return "pending";
  return "message:" + std::string(as_text(**out));
}

TEST(Fragments, CutByFrameLimit) {
  struct Case { std::size_t len; std::size_t limit; std::size_t count; std::size_t last_payload; };
  const Case cases[] = {
      {0, 61440, 1, 0},
      {61422, 61440, 1, 61422},
      {61423, 61440, 2, 1},
      {3000, 0, 3, 952},
      {3000, 1042, 3, 952},
      {3000, 1043, 3, 950},
  };
  for (const auto& c : cases) {
    Bytes msg(c.len, 0xAB);
    auto frags = fragment_message(9, msg, c.limit);
    ASSERT_TRUE(frags);
    ASSERT_EQ(frags->size(), c.count) << c.len << "/" << c.limit;
    const Bytes& last = frags->back();
    EXPECT_EQ(last.size(), FRAGMENT_HEADER + c.last_payload);
    EXPECT_EQ(last[1], 1);
    for (std::size_t i = 0; i + 1 < frags->size(); ++i) EXPECT_EQ((*frags)[i][1], 0);
    EXPECT_EQ(get_be<std::uint32_t>(last.data() + 10), c.count);
    EXPECT_EQ(get_be<std::uint32_t>(last.data() + 14), c.len);
  }
  auto too_big = fragment_message(1, Bytes(26214401), 61440);
  ASSERT_FALSE(too_big);
  EXPECT_EQ(too_big.error().to_string(), "framing error: logical message 26214401 exceeds hard max 26214400");
}

TEST(Reassembler, RoundTripAndHeaderChecks) {
  Reassembler r;
  Bytes msg(150000);
  for (std::size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<std::uint8_t>(i * 7);
  auto frags = *fragment_message(3, msg, 61440);
  ASSERT_EQ(frags.size(), 3u);
  EXPECT_EQ(outcome(r, frags[2]), "pending");
  EXPECT_EQ(outcome(r, frags[2]), "pending");  // a duplicate does not complete early
  EXPECT_EQ(outcome(r, frags[0]), "pending");
  auto whole = reassemble_fragment(r, frags[1]);
  ASSERT_TRUE(whole && *whole);
  EXPECT_EQ(**whole, msg);
  EXPECT_FALSE(r.current);

  auto empty = *fragment_message(4, {}, 61440);
  ASSERT_EQ(empty[0].size(), 18u);
  EXPECT_EQ(outcome(r, empty[0]), "message:");

  Bytes unfragmented(18, 'x');
  unfragmented[0] = 0x01;
  EXPECT_EQ(outcome(r, unfragmented), "message:" + std::string(as_text(unfragmented)));

  struct Case { Bytes frame; const char* error; };
  const Case cases[] = {
      {Bytes(17, 0xF1), "framing error: fragment too short"},
      {Bytes(17, 0x01), "framing error: fragment too short"},
      {header(1, 0, 0, 1), "framing error: invalid fragment count 0"},
      {header(1, 0, 25609, 1), "framing error: invalid fragment count 25609"},
      {header(1, 0, 2, 26214401), "framing error: fragment total_len too large"},
      {header(1, 2, 2, 10), "framing error: fragment index out of range"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(r, c.frame), c.error);
  EXPECT_EQ(outcome(r, header(1, 0, 25608, 10, {'a'})), "pending");
}

// Fragments in order are joined as they come and early ones wait for the gap before them: every
// order of arrival, with each fragment repeated once it has arrived, gives the same message.
TEST(Reassembler, EveryOrderOfArrivalGivesTheMessage) {
  Bytes msg(4 * 1024 - 100);
  for (std::size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<std::uint8_t>(i * 13 + 1);
  auto frags = *fragment_message(9, msg, 0);  // 1,024-byte payloads: four fragments
  ASSERT_EQ(frags.size(), 4u);
  std::vector<std::size_t> order{0, 1, 2, 3};
  do {
    Reassembler r;
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
      EXPECT_EQ(outcome(r, frags[order[k]]), "pending");
      EXPECT_EQ(outcome(r, frags[order[k]]), "pending");
    }
    auto whole = reassemble_fragment(r, frags[order.back()]);
    ASSERT_TRUE(whole && *whole);
    EXPECT_EQ(**whole, msg) << order[0] << order[1] << order[2] << order[3];
    EXPECT_FALSE(r.current);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Reassembler, NewMessageAbandonsUnfinishedOne) {
  Reassembler r;
  EXPECT_EQ(outcome(r, header(7, 0, 2, 2, {'x'})), "pending");
  EXPECT_EQ(outcome(r, header(8, 0, 2, 2, {'a'})), "pending");
  EXPECT_EQ(outcome(r, header(8, 1, 2, 2, {'b'})), "message:ab");
}

TEST(Reassembler, BytesAreBoundedByTotalLen) {
  // A peer announcing a small total must not make us store more: the slots alone would allow
  // 25,608 x 61 KiB.
  Reassembler r;
  EXPECT_EQ(outcome(r, header(5, 0, 25608, 4, {'a', 'b', 'c'})), "pending");
  EXPECT_EQ(outcome(r, header(5, 1, 25608, 4, {'d', 'e'})), "framing error: fragments exceed total_len");
  EXPECT_FALSE(r.current);
  // total_len 0 allows no bytes at all.
  EXPECT_EQ(outcome(r, header(6, 0, 2, 0, {'z'})), "framing error: fragments exceed total_len");
  // A message that stops short of its total is refused, and the reassembler stays as it was.
  EXPECT_EQ(outcome(r, header(9, 0, 1, 3, {'a'})), "framing error: reassembled len 1 != total_len 3");
  // Fragments of one message that disagree on their count never reach past its slots.
  Reassembler s;
  EXPECT_EQ(outcome(s, header(1, 0, 2, 10, {'a'})), "pending");
  EXPECT_EQ(outcome(s, header(1, 5, 9, 10, {'b'})), "framing error: fragment index beyond message slots");
}

}  // namespace
}  // namespace tessaloy
