#pragma once
// Wire frames delimit one Noise message on a stream; fragments cut a logical message into pieces
// that each fit one frame, and the reassembler puts them back together.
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
Result<std::vector<Bytes>> fragment_message(std::uint32_t msg_id, ByteView message, std::size_t frame_limit);

struct Reassembler {
  std::optional<std::uint32_t> current;
  std::uint32_t expected_count = 0;
  std::uint32_t expected_total = 0;
  std::uint32_t received = 0;
  std::uint64_t received_bytes = 0;
  std::vector<std::optional<Bytes>> slots;
};

// Absent while the message is not yet complete.
Result<std::optional<Bytes>> reassemble_fragment(Reassembler& state, ByteView frame);

}  // namespace tessaloy
