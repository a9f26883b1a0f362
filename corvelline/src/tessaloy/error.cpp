#include "tessaloy/error.hpp"

#include <array>

namespace tessaloy {

namespace {
constexpr std::array<const char*, 12> prefixes = {
    "invalid invite: ", "invite expired at unix ", "invalid credentials: ", "io error: ",
    "crypto error: ",   "framing error: ",         "session error: ",       "timeout: ",
    "connection failed: ", "relay error: ",        "protocol error: ",      "identity error: ",
};
}  // namespace

std::string TransportError::to_string() const {
  std::string out = prefixes[static_cast<std::size_t>(kind)];
  out += kind == ErrorKind::InviteExpired ? std::to_string(expires_at) : detail;
  return out;
}

}  // namespace tessaloy
