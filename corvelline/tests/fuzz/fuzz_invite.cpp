// Invite text decoding: never crashes; whatever decodes encodes back to a text that decodes equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tessaloy/invite.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto invite = tessaloy::Invite::parse(text);
  if (!invite) return 0;
  auto again = invite->to_invite_string();
  if (!again) std::abort();
  auto back = tessaloy::Invite::parse(*again);
  if (!back || !(*back == *invite)) std::abort();
  return 0;
}
