/*
 * Builds an error's display text from a table of prefixes indexed by the numeric value of its
 * kind.
 */
#include "tessaloy/error.hpp"

#include <array>

namespace tessaloy {

namespace {
constexpr std::array<const char*, 13> prefixes = {
    "invalid invite: ", "invite expired at unix ", "invalid credentials: ", "io error: ",
    "crypto error: ",   "framing error: ",         "session error: ",       "timeout: ",
    "connection failed: ", "relay error: ",        "protocol error: ",      "identity error: ",
    "untrusted certificate: ",
};
// Ties the table's length to the last enumerator; the order of the entries must be matched to the
// enum by hand.
static_assert(prefixes.size() == static_cast<std::size_t>(ErrorKind::UntrustedCertificate) + 1);
}  // namespace

std::string TransportError::to_string() const {
  std::string out = prefixes[static_cast<std::size_t>(kind)];
  // An expired invite carries a number and an empty detail, so the number is printed instead.
  out += kind == ErrorKind::InviteExpired ? std::to_string(expires_at) : detail;
  return out;
}

}  // namespace tessaloy
