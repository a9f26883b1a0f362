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


// What a reader that opens fragments in place does with each frame: the header tells where the
// payload goes, the payload is written there (or the frame goes whole through
// reassemble_fragment), and a frame whose tag fails is taken back.
std::string open_in_place(Reassembler& r, const Bytes& frame, bool tag_checks = true) {
  const std::size_t payload = frame.size() - FRAGMENT_HEADER;
  Placing placing = place_fragment(r, ByteView(frame).first(FRAGMENT_HEADER), payload);
  if (!placing.at) {
    if (!tag_checks) return "not placed";
    auto out = reassemble_fragment(r, frame);
    if (!out) return out.error().to_string();
    return *out ? "message:" + std::string(as_text(**out)) : "pending";
  }
  EXPECT_EQ(placing.size, payload);
  std::copy(frame.begin() + FRAGMENT_HEADER, frame.end(), placing.at);
  if (!tag_checks) {
    unplace_fragment(r, placing);
    return "refused";
  }
  auto out = placed_fragment(r, placing);
  if (!out) return out.error().to_string();
  return *out ? "placed, message:" + std::string(as_text(**out)) : "placed";
}

// Fragments next in order go straight into the message; early ones, fragments without payload
// and anything that is not a fragment take the whole-frame road. A frame whose tag fails leaves
// the reassembler as it was, also when its header would have started a new message.
TEST(Reassembler, OpenedInPlace) {
  struct Step { Bytes frame; bool tag_checks; std::string outcome; };
  Bytes plain(18, 'p');
  plain[0] = 0x01;
  const Step steps[] = {
      {header(7, 0, 3, 6, {'a', 'b'}), true, "placed"},
      {header(7, 2, 3, 6, {'e', 'f'}), true, "pending"},         // early: kept aside
      {header(7, 2, 3, 6, {'E', 'F'}), false, "not placed"},
      {header(7, 1, 3, 6, {'X', 'X'}), false, "refused"},        // in order, tag fails: taken back
      {header(8, 0, 1, 2, {'Y', 'Y'}), false, "refused"},        // would start message 8: 7 stays
      {header(7, 1, 3, 6, {'c', 'd', 'z'}), false, "not placed"},  // beyond total_len
      {header(7, 1, 3, 6, {'c', 'd'}), true, "placed, message:abcdef"},
      {header(9, 1, 2, 2, {'b'}), true, "pending"},              // a new message's late fragment first
      {header(9, 0, 2, 2, {'a'}), true, "placed, message:ab"},
      {header(10, 0, 1, 0, {}), true, "message:"},               // no payload
      {header(11, 0, 0, 1, {'q'}), true, "framing error: invalid fragment count 0"},
      {plain, true, "message:" + std::string(as_text(plain))},
  };
  Reassembler r;
  for (std::size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(open_in_place(r, steps[i].frame, steps[i].tag_checks), steps[i].outcome) << "step " << i;
}

// Every order of arrival, with a refused copy of each fragment before it, gives the message.
TEST(Reassembler, InPlaceAndWholeFramesAgreeInEveryOrder) {
  Bytes msg(4 * 1024 - 100);
  for (std::size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<std::uint8_t>(i * 13 + 1);
  auto frags = *fragment_message(9, msg, 0);
  std::vector<std::size_t> order{0, 1, 2, 3};
  do {
    Reassembler r;
    for (std::size_t k = 0; k < order.size(); ++k) {
      Bytes forged = frags[order[k]];
      forged.back() ^= 1;
      const std::string refused = open_in_place(r, forged, false);
      EXPECT_TRUE(refused == "refused" || refused == "not placed") << refused;
      const std::string got = open_in_place(r, frags[order[k]]);
      if (k + 1 < order.size()) EXPECT_TRUE(got == "pending" || got == "placed") << got;
      else EXPECT_TRUE(got.ends_with("message:" + std::string(as_text(msg)))) << order[0] << order[1] << order[2] << order[3];
    }
    EXPECT_FALSE(r.current);
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
}  // namespace tessaloy
