#include "tessaloy/framing.hpp"

#include <boost/asio/error.hpp>

#include <algorithm>

namespace tessaloy {

namespace {

TransportError io_error(const ErrorCode& ec) {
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
    if (r.n == 0) co_return fail(TransportError::io("write zero"));
    done += r.n;
  }
  co_return Status{};
}

}  // namespace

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

Bytes build_fragment(const FragmentHeader& h, ByteView payload) {
  Bytes out;
  out.reserve(FRAGMENT_HEADER + payload.size());
  out.push_back(FRAGMENT_MAGIC);
  out.push_back(h.last);
  put_be(out, h.msg_id);
  put_be(out, h.index);
  put_be(out, h.count);
  put_be(out, h.total_len);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Result<std::vector<Bytes>> fragment_message(std::uint32_t msg_id, ByteView message, std::size_t frame_limit) {
  if (message.size() > MAX_LOGICAL_MESSAGE)
    return fail(TransportError::framing("logical message " + std::to_string(message.size()) + " exceeds hard max " +
                                        std::to_string(MAX_LOGICAL_MESSAGE)));
  std::vector<Bytes> out;
  if (message.empty()) {
    out.push_back(build_fragment({1, msg_id, 0, 1, 0}, {}));
    return out;
  }
  std::size_t chunk = std::max<std::size_t>(frame_limit > FRAGMENT_HEADER ? frame_limit - FRAGMENT_HEADER : 0, 1024);
  auto count = static_cast<std::uint32_t>((message.size() + chunk - 1) / chunk);
  auto total = static_cast<std::uint32_t>(message.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t start = i * chunk;
    auto piece = message.subspan(start, std::min(chunk, message.size() - start));
    out.push_back(build_fragment({static_cast<std::uint8_t>(i + 1 == count), msg_id, i, count, total}, piece));
  }
  return out;
}

Result<std::optional<Bytes>> reassemble_fragment(Reassembler& st, ByteView p) {
  if (p.size() < FRAGMENT_HEADER) return fail(TransportError::framing("fragment too short"));
  if (p[0] != FRAGMENT_MAGIC) return std::optional<Bytes>(Bytes(p.begin(), p.end()));
  auto msg_id = get_be<std::uint32_t>(p.data() + 2);
  auto index = get_be<std::uint32_t>(p.data() + 6);
  auto count = get_be<std::uint32_t>(p.data() + 10);
  auto total = get_be<std::uint32_t>(p.data() + 14);
  if (count == 0 || count > MAX_FRAGMENTS)
    return fail(TransportError::framing("invalid fragment count " + std::to_string(count)));
  if (total > MAX_LOGICAL_MESSAGE) return fail(TransportError::framing("fragment total_len too large"));
  if (index >= count) return fail(TransportError::framing("fragment index out of range"));
  if (!st.current || *st.current != msg_id) {
    st = Reassembler{};
    st.current = msg_id;
    st.expected_count = count;
    st.expected_total = total;
    st.slots.resize(count);
  }
  // Fragments of one message that disagree on their count must not reach past its slots.
  if (index >= st.slots.size()) return fail(TransportError::framing("fragment index beyond message slots"));
  ByteView payload = p.subspan(FRAGMENT_HEADER);
  auto& slot = st.slots[index];
  if (!slot) {
    // The first fragment's total_len bounds what one message may hold; a peer that sends more
    // loses the message instead of growing our memory.
    if (st.received_bytes + payload.size() > st.expected_total) {
      st = Reassembler{};
      return fail(TransportError::framing("fragments exceed total_len"));
    }
    slot.emplace(payload.begin(), payload.end());
    st.received_bytes += payload.size();
    ++st.received;
  }
  if (st.received < st.expected_count) return std::optional<Bytes>();
  if (st.received_bytes != st.expected_total)
    return fail(TransportError::framing("reassembled len " + std::to_string(st.received_bytes) + " != total_len " +
                                        std::to_string(st.expected_total)));
  Bytes message;
  message.reserve(st.expected_total);
  for (auto& s : st.slots) message.insert(message.end(), s->begin(), s->end());
  st = Reassembler{};
  return std::optional<Bytes>(std::move(message));
}

}  // namespace tessaloy
