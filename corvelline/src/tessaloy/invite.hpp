#pragma once
// The invite: what a guest needs to reach a host, its binary record, its "ts1:" text, the room
// credentials and the room's pre-shared key.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaloy/bytes.hpp"
#include "tessaloy/error.hpp"

namespace tessaloy {

struct InviteOptions {
  std::optional<std::string> room_id;
  std::optional<std::string> token;
  std::vector<std::string> addrs;
  std::optional<std::string> relay_url;
  std::optional<Key32> host_pk;
  // Unsigned, so the longest lifetime a peer can state fits; 180 s when absent.
  std::optional<std::chrono::duration<std::uint64_t>> ttl;
};

struct Invite {
  std::uint8_t version = 1;
  std::string room_id;
  std::string token;
  std::uint64_t expires_at = 0;
  std::vector<std::string> addrs;
  std::optional<std::string> relay_url;
  std::optional<Key32> host_pk;

  static Result<Invite> create(const InviteOptions& options);
  static Result<Invite> from_bytes(ByteView bytes);
  static Result<Invite> parse(std::string_view text);

  Result<Bytes> to_bytes() const;
  Result<std::string> to_invite_string() const;
  Status check_expiry() const;
  // The invite with `url`, normalized, as its relay address (replacing any earlier one).
  Result<Invite> with_relay_url(std::string_view url) &&;

  bool operator==(const Invite&) const = default;
};

// The room's Noise pre-shared key; host and guest derive it independently.
Key32 derive_psk(const Invite& invite);
Status validate_credential(std::string_view name, std::string_view value);
std::string random_credential(std::size_t length);
// Whole seconds since the Unix epoch on the wall clock.
Result<std::uint64_t> unix_seconds_now();

}  // namespace tessaloy
