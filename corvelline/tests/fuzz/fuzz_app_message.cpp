// The application message codec: never crashes; a decoded message re-encodes to bytes that decode
// to the same message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tessaloy/protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto message = tessaloy::decode(tessaloy::ByteView(data, size));
  if (!message) return 0;
  auto bytes = tessaloy::encode(*message);
  if (!bytes) std::abort();
  auto back = tessaloy::decode(*bytes);
  if (!back || !(*back == *message)) std::abort();
  return 0;
}
