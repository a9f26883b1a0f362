#pragma once
// Wire frames delimit one Noise message on a stream; fragments cut a logical message into pieces
// that each fit one frame, and the reassembler puts them back together.
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "tessaloy/bytes.hpp"
#include "tessaloy/error.hpp"
#include "tessaloy/stream.hpp"

namespace tessaloy {

inline constexpr std::size_t MAX_WIRE_FRAME = 65'599;
inline constexpr std::uint32_t MAX_FRAGMENTS = 25'608;
inline constexpr std::size_t FRAGMENT_HEADER = 18;
inline constexpr std::uint8_t FRAGMENT_MAGIC = 0xF1;

Task<Result<Bytes>> read_wire_frame(ByteStream& stream, std::size_t max);
Task<Status> write_wire_frame(ByteStream& stream, ByteView body, std::size_t max);

struct FragmentHeader {
  std::uint8_t last = 0;
  std::uint32_t msg_id = 0;
  std::uint32_t index = 0;
  std::uint32_t count = 0;
  std::uint32_t total_len = 0;
};

Bytes build_fragment(const FragmentHeader& header, ByteView payload);
std::array<std::uint8_t, FRAGMENT_HEADER> fragment_header_bytes(const FragmentHeader& header);
Result<std::vector<Bytes>> fragment_message(std::uint32_t msg_id, ByteView message, std::size_t frame_limit);

// How fragment_message cuts a message of `size` bytes: the payload per fragment and the count.
struct FragmentPlan {
  std::size_t chunk = 0;
  std::uint32_t count = 0;
};
Result<FragmentPlan> plan_fragments(std::size_t size, std::size_t frame_limit);

// Writes all of `bytes` (any number of whole frames), continuing partial writes.
Task<Status> write_all_bytes(ByteStream& stream, ByteView bytes);

// Reads wire frames through a buffer of its own, many frames per read from the stream; the only
// reader of its stream. Lengths are checked and failures reported as read_wire_frame does.
class FrameReader {
 public:
  explicit FrameReader(std::size_t capacity = 262'144);
  // The next frame's body, valid until the next call.
  Task<Result<ByteView>> next(ByteStream& stream, std::size_t max);

 private:
  Task<Status> fill(ByteStream& stream, std::size_t need);
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0, end_ = 0;  // the bytes read and not yet handed out
};

struct Reassembler {
  std::optional<std::uint32_t> current;
  std::uint32_t expected_count = 0;
  std::uint32_t expected_total = 0;
  std::uint32_t received = 0;
  std::uint64_t received_bytes = 0;
  std::vector<std::optional<Bytes>> slots;
  // The payloads of fragments 0 .. in_order - 1, already joined; their slots hold empty markers.
  Bytes joined;
  std::uint32_t in_order = 0;
};

// Absent while the message is not yet complete.
Result<std::optional<Bytes>> reassemble_fragment(Reassembler& state, ByteView frame);

// A fragment opened straight into its place in the message being joined. Its header is opened
// first; `place_fragment` then says where its payload of `payload_size` bytes goes when it is the
// next in order (a fragment that starts a new message starts it), the message grown to take it,
// and the rest of the frame is opened there. Anything else (not a fragment, a bad header, out of
// order, no payload) is not placed: the frame is opened whole and goes through reassemble_fragment. Once the
// frame's tag checks, `placed_fragment` counts it as reassemble_fragment would have; when it
// does not, `unplace_fragment` puts the reassembler back as it was.
struct Placing {
  std::uint8_t* at = nullptr;  // null: not placed
  std::size_t size = 0;
  std::uint32_t index = 0;
  std::optional<Reassembler> replaced;  // the unfinished message a new one took the place of
};
Placing place_fragment(Reassembler& state, ByteView header, std::size_t payload_size);
Result<std::optional<Bytes>> placed_fragment(Reassembler& state, Placing& placing);
void unplace_fragment(Reassembler& state, Placing& placing);

}  // namespace tessaloy
