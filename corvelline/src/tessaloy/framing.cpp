/*
 * Moves length-prefixed frames over a byte stream, and cuts logical messages into fragments and
 * joins them again. An arriving fragment takes one of two paths into the same Reassembler:
 * reassemble_fragment copies it from a whole frame, while place_fragment makes room for the
 * payload to be written directly and is followed by either placed_fragment or unplace_fragment.
 * Both paths count through count_fragment and finish in complete_message. A Reassembler works on
 * one message at a time, and a new message id replaces the unfinished one.
 */
#include "tessaloy/framing.hpp"

#include <boost/asio/error.hpp>

#include <algorithm>
#include <utility>

namespace tessaloy {

namespace {

TransportError io_error(const ErrorCode& ec) {
  // Gives end of file the same wording as a read of zero bytes, so a closed stream reads alike in
  // either form.
  if (ec == asio::error::eof) return TransportError::io("unexpected end of file");
  return TransportError::io(ec.message());
}

Task<Status> read_exact(ByteStream& stream, std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    IoResult r = co_await stream.read_some(asio::buffer(data + done, size - done));
    if (r.ec) co_return fail(io_error(r.ec));
    if (r.n == 0) co_return fail(TransportError::io("unexpected end of file"));
    done += r.n;
  }
  co_return Status{};
}

Task<Status> write_all(ByteStream& stream, const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    IoResult r = co_await stream.write_some(asio::buffer(data + done, size - done));
    if (r.ec) co_return fail(io_error(r.ec));
    // A write that makes no progress and reports no error would otherwise keep this loop running
    // forever.
    if (r.n == 0) co_return fail(TransportError::io("write zero"));
    done += r.n;
  }
  co_return Status{};
}

}  // namespace

// An empty result means no limit, as run_until takes it. The limit is compared with the room left
// before the clock's maximum, because adding first could overflow for a very large limit.
std::optional<std::chrono::steady_clock::time_point> deadline_after(Duration limit) {
  using Clock = std::chrono::steady_clock;
  auto now = Clock::now();
  if (limit > Clock::time_point::max() - now) return std::nullopt;
  return now + std::chrono::duration_cast<Clock::duration>(limit);
}

Task<Result<Bytes>> read_wire_frame(ByteStream& stream, std::size_t max) {
  std::array<std::uint8_t, 4> head{};
  Status got = co_await read_exact(stream, head.data(), head.size());
  if (!got) co_return fail(got.error());
  std::uint32_t n = get_be<std::uint32_t>(head.data());
  // Checked before the body is allocated, so the peer's length prefix cannot ask for more than
  // MAX_WIRE_FRAME bytes.
  if (n > MAX_WIRE_FRAME || n > max)
    co_return fail(TransportError::framing("incoming wire frame length " + std::to_string(n) + " exceeds max " +
                                           std::to_string(max)));
  Bytes body(n);
  if (n == 0) co_return body;
  got = co_await read_exact(stream, body.data(), n);
  if (!got) co_return fail(got.error());
  co_return body;
}

Task<Status> write_wire_frame(ByteStream& stream, ByteView body, std::size_t max) {
  std::size_t n = body.size();
  if (n > max)
    co_return fail(TransportError::framing("wire frame " + std::to_string(n) + " exceeds max " + std::to_string(max)));
  if (n > MAX_WIRE_FRAME) co_return fail(TransportError::framing("wire frame exceeds Noise-related maximum"));
  // One buffer, so the length and the body leave in one write where the stream allows it.
  Bytes frame;
  frame.reserve(4 + n);
  put_be<std::uint32_t>(frame, static_cast<std::uint32_t>(n));
  frame.insert(frame.end(), body.begin(), body.end());
  co_return co_await write_all(stream, frame.data(), frame.size());
}

// Layout: magic at 0, the last flag at 1, then four big-endian 32-bit fields at 2, 6, 10 and 14,
// ending at 18. read_fragment_header reads the same offsets, so the two must change together.
std::array<std::uint8_t, FRAGMENT_HEADER> fragment_header_bytes(const FragmentHeader& h) {
  std::array<std::uint8_t, FRAGMENT_HEADER> out{FRAGMENT_MAGIC, h.last};
  std::size_t at = 2;
  for (std::uint32_t field : {h.msg_id, h.index, h.count, h.total_len})
    for (int shift = 24; shift >= 0; shift -= 8) out[at++] = static_cast<std::uint8_t>(field >> shift);
  return out;
}

Bytes build_fragment(const FragmentHeader& h, ByteView payload) {
  auto head = fragment_header_bytes(h);
  Bytes out;
  out.reserve(FRAGMENT_HEADER + payload.size());
  for (std::uint8_t b : head) out.push_back(b);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Result<FragmentPlan> plan_fragments(std::size_t size, std::size_t frame_limit) {
  if (size > MAX_LOGICAL_MESSAGE)
    return fail(TransportError::framing("logical message " + std::to_string(size) + " exceeds hard max " +
                                        std::to_string(MAX_LOGICAL_MESSAGE)));
  // The comparison keeps the unsigned subtraction from wrapping when frame_limit is no larger than
  // the header; such a limit gives 0, which is then raised to 1024.
  std::size_t chunk = std::max<std::size_t>(frame_limit > FRAGMENT_HEADER ? frame_limit - FRAGMENT_HEADER : 0, 1024);
  // An empty message is one fragment without payload.
  auto count = size == 0 ? 1u : static_cast<std::uint32_t>((size + chunk - 1) / chunk);
  return FragmentPlan{chunk, count};
}

Result<std::vector<Bytes>> fragment_message(std::uint32_t msg_id, ByteView message, std::size_t frame_limit) {
  auto plan = plan_fragments(message.size(), frame_limit);
  if (!plan) return fail(plan.error());
  std::vector<Bytes> out;
  auto total = static_cast<std::uint32_t>(message.size());
  for (std::uint32_t i = 0; i < plan->count; ++i) {
    std::size_t start = i * plan->chunk;
    auto piece = message.subspan(start, std::min(plan->chunk, message.size() - start));
    out.push_back(build_fragment({static_cast<std::uint8_t>(i + 1 == plan->count), msg_id, i, plan->count, total}, piece));
  }
  return out;
}

Task<Status> write_all_bytes(ByteStream& stream, ByteView bytes) {
  auto written = write_all(stream, bytes.data(), bytes.size());
  co_return co_await std::move(written);
}

// Room for at least one largest frame and its length prefix, so whatever next asks of fill fits
// once the unread bytes are at the front.
FrameReader::FrameReader(std::size_t capacity) : buffer_(std::max<std::size_t>(capacity, 4 + MAX_WIRE_FRAME)) {}

// Makes at least `need` unread bytes available at begin_. It reads as much as the buffer can take,
// so frames that arrive together are served by later calls without touching the stream. `need`
// must not exceed the buffer's size.
Task<Status> FrameReader::fill(ByteStream& stream, std::size_t need) {
  if (begin_ + need > buffer_.size()) {
    // Too little room behind: the unread bytes move to the front.
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_), buffer_.begin() + static_cast<std::ptrdiff_t>(end_),
              buffer_.begin());
    end_ -= begin_;
    begin_ = 0;
  }
  while (end_ - begin_ < need) {
    // begin_ + need now fits in the buffer and end_ is still below it, so the read is never given
    // an empty range.
    IoResult r = co_await stream.read_some(asio::buffer(buffer_.data() + end_, buffer_.size() - end_));
    if (r.ec) co_return fail(io_error(r.ec));
    if (r.n == 0) co_return fail(TransportError::io("unexpected end of file"));
    end_ += r.n;
  }
  co_return Status{};
}

Task<Result<ByteView>> FrameReader::next(ByteStream& stream, std::size_t max) {
  Status got = co_await fill(stream, 4);
  if (!got) co_return fail(got.error());
  std::uint32_t n = get_be<std::uint32_t>(buffer_.data() + begin_);
  if (n > MAX_WIRE_FRAME || n > max)
    co_return fail(TransportError::framing("incoming wire frame length " + std::to_string(n) + " exceeds max " +
                                           std::to_string(max)));
  // The prefix is consumed first, so the following fill has to provide just the body; a body of 0
  // bytes needs no read.
  begin_ += 4;
  got = co_await fill(stream, n);
  if (!got) co_return fail(got.error());
  // Built after fill, which may have moved the bytes and changed begin_. A later fill can move or
  // overwrite them again, which is why the view lasts only until the next call.
  ByteView body(buffer_.data() + begin_, n);
  begin_ += n;
  co_return body;
}

namespace {

// A fragment's header with the checks every fragment passes, whatever the reassembler holds.
Result<FragmentHeader> read_fragment_header(ByteView p) {
  // The caller must have checked that p holds at least FRAGMENT_HEADER bytes; nothing here tests
  // the size.
  FragmentHeader h{p[1], get_be<std::uint32_t>(p.data() + 2), get_be<std::uint32_t>(p.data() + 6),
                   get_be<std::uint32_t>(p.data() + 10), get_be<std::uint32_t>(p.data() + 14)};
  // start_message allocates one slot per announced fragment, so the count is bounded before it is
  // used.
  if (h.count == 0 || h.count > MAX_FRAGMENTS)
    return fail(TransportError::framing("invalid fragment count " + std::to_string(h.count)));
  if (h.total_len > MAX_LOGICAL_MESSAGE) return fail(TransportError::framing("fragment total_len too large"));
  if (h.index >= h.count) return fail(TransportError::framing("fragment index out of range"));
  return h;
}

// Drops whatever message was held. The reservation matters beyond speed: place_fragment hands out
// a pointer into `joined`, and within_total keeps the growth inside the reserved total.
void start_message(Reassembler& st, const FragmentHeader& h) {
  st = Reassembler{};
  st.current = h.msg_id;
  st.expected_count = h.count;
  st.expected_total = h.total_len;
  st.slots.resize(h.count);
  st.joined.reserve(h.total_len);  // the result, allocated once
}

// The first fragment's total_len bounds what one message may hold; a peer that sends more loses
// the message instead of growing our memory.
bool within_total(const Reassembler& st, std::size_t size) { return st.received_bytes + size <= st.expected_total; }

// Counts a new fragment; one that was next in order is already at the end of `joined`, and the
// early fragments that follow it join it now.
void count_fragment(Reassembler& st, std::uint32_t index, std::size_t size) {
  // The payload must already be stored, in `joined` if it was next in order and otherwise in its
  // slot. With three fragments arriving as 0, 2, 1, fragment 2 waits in its slot; fragment 1 moves
  // in_order to 2, then the loop joins fragment 2 and stops at 3.
  st.received_bytes += size;
  ++st.received;
  if (index != st.in_order) return;
  // An empty but present slot marks the fragment as received, so a repeat of it is recognised.
  st.slots[index].emplace();
  for (++st.in_order; st.in_order < st.slots.size() && st.slots[st.in_order]; ++st.in_order) {
    // Takes the bytes out and leaves the marker behind, so the payload is not held twice once
    // joined.
    Bytes early = std::exchange(*st.slots[st.in_order], Bytes{});
    st.joined.insert(st.joined.end(), early.begin(), early.end());
  }
}

Result<std::optional<Bytes>> complete_message(Reassembler& st) {
  // Repeated fragments are not counted, so reaching the expected count means each index has
  // arrived once.
  if (st.received < st.expected_count) return std::optional<Bytes>();
  if (st.received_bytes != st.expected_total)
    return fail(TransportError::framing("reassembled len " + std::to_string(st.received_bytes) + " != total_len " +
                                        std::to_string(st.expected_total)));
  // Every slot is filled, so every fragment is joined in order.
  Bytes message = std::move(st.joined);
  // Clears the message id as well, so a following fragment starts afresh even if it carries the
  // same id.
  st = Reassembler{};
  return std::optional<Bytes>(std::move(message));
}

}  // namespace

Result<std::optional<Bytes>> reassemble_fragment(Reassembler& st, ByteView p) {
  if (p.size() < FRAGMENT_HEADER) return fail(TransportError::framing("fragment too short"));
  // A frame without the magic byte is handed back whole as a finished message, and a partly built
  // message stays untouched.
  if (p[0] != FRAGMENT_MAGIC) return std::optional<Bytes>(Bytes(p.begin(), p.end()));
  auto h = read_fragment_header(p);
  if (!h) return fail(h.error());
  // The first fragment to arrive, whatever its index, sets the count and total for its message.
  if (!st.current || *st.current != h->msg_id) start_message(st, *h);
  // Fragments of one message that disagree on their count must not reach past its slots.
  if (h->index >= st.slots.size()) return fail(TransportError::framing("fragment index beyond message slots"));
  ByteView payload = p.subspan(FRAGMENT_HEADER);
  auto& slot = st.slots[h->index];
  // A repeated fragment is skipped without an error, and its payload is not compared with the
  // first one.
  if (!slot) {
    if (!within_total(st, payload.size())) {
      st = Reassembler{};
      return fail(TransportError::framing("fragments exceed total_len"));
    }
    if (h->index != st.in_order) {
      slot.emplace(payload.begin(), payload.end());  // early: kept until the gap before it fills
    } else {
      st.joined.insert(st.joined.end(), payload.begin(), payload.end());
    }
    count_fragment(st, h->index, payload.size());
  }
  return complete_message(st);
}

// An empty Placing means the reassembler is as it was before the call. On success `joined` has
// already grown but the fragment is not yet counted, so the caller must finish with
// placed_fragment or unplace_fragment before using the reassembler for anything else.
Placing place_fragment(Reassembler& st, ByteView header, std::size_t payload_size) {
  if (header.size() < FRAGMENT_HEADER || header[0] != FRAGMENT_MAGIC || payload_size == 0) return {};
  auto h = read_fragment_header(header);
  if (!h) return {};
  Placing placing;
  if (!st.current || *st.current != h->msg_id) {
    // Only fragment 0 can be next in order in a new message, so any other index is turned away
    // before the held message is disturbed.
    if (h->index != 0) return {};
    // The held message is moved aside, not dropped, because the new frame's tag has not been
    // checked yet.
    placing.replaced.emplace(std::move(st));
    start_message(st, *h);
  }
  // The slot bound is tested apart from the header's own count, since a later fragment may
  // announce a different count from the one that sized the slots. A message just started is rolled
  // back here too.
  if (h->index != st.in_order || h->index >= st.slots.size() || st.slots[h->index] || !within_total(st, payload_size)) {
    if (placing.replaced) st = std::move(*placing.replaced);
    return {};
  }
  const std::size_t at = st.joined.size();
  st.joined.resize(at + payload_size);  // within the reserved total: no reallocation
  placing.at = st.joined.data() + at;
  placing.size = payload_size;
  placing.index = h->index;
  return placing;
}

Result<std::optional<Bytes>> placed_fragment(Reassembler& st, Placing& placing) {
  // From here the new message stands, and the unfinished one it displaced is gone for good.
  placing.replaced.reset();
  count_fragment(st, placing.index, placing.size);
  return complete_message(st);
}

void unplace_fragment(Reassembler& st, Placing& placing) {
  if (placing.replaced) {
    st = std::move(*placing.replaced);
    placing.replaced.reset();
  } else {
    // Nothing was counted for this fragment, so cutting its bytes off the end of `joined` undoes
    // the placing completely.
    st.joined.resize(st.joined.size() - placing.size);
  }
}

}  // namespace tessaloy
