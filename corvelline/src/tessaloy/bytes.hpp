/*
 * Converts between text and byte views without copying, and writes and reads integers most
 * significant byte first. The views borrow their storage, so it must outlive them, Cursor's data
 * included.
 */
#pragma once
// Byte strings and the big-endian integer helpers every wire format of the library uses.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaloy {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using Key32 = std::array<std::uint8_t, 32>;

inline ByteView as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
inline std::string_view as_text(ByteView b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

template <class T>
void put_be(Bytes& out, T v) {
  // shift is signed so that the loop can end below zero; a 16-bit 0x1234 appends 0x12, then 0x34.
  for (int shift = (sizeof(T) - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

template <class T>
T get_be(const std::uint8_t* p) {
  // No length is passed, so p must have sizeof(T) readable bytes; Cursor::take checks this first.
  T v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>((v << 8) | p[i]);
  return v;
}

// A reader over a byte string that never reads past its end.
struct Cursor {
  ByteView data;
  std::size_t pos = 0;

  // Relies on pos not exceeding data.size(), or the unsigned subtraction would wrap.
  std::size_t left() const { return data.size() - pos; }
  template <class T>
  std::optional<T> take() {
    if (left() < sizeof(T)) return std::nullopt;
    T v = get_be<T>(data.data() + pos);
    pos += sizeof(T);
    return v;
  }
  std::optional<ByteView> take_bytes(std::size_t n) {
    // Comparing n with left() avoids an overflow in pos + n; on failure pos stays put.
    if (left() < n) return std::nullopt;
    ByteView v = data.subspan(pos, n);
    pos += n;
    return v;
  }
  ByteView rest() {
    ByteView v = data.subspan(pos);
    pos = data.size();
    return v;
  }
};

bool is_utf8(ByteView b);
std::string to_hex(ByteView b);
std::optional<Bytes> from_hex(std::string_view hex);

}  // namespace tessaloy
