#pragma once
// The Noise handshake that turns a connected stream into a Session: NNpsk0 without identities,
// XXpsk3 with them, keyed by the invite's room credentials. The guest is the initiator and checks
// the host's key against the invite; the host is the responder and checks the guest's key against
// the peer key it expects, when it is given one.
#include <optional>

#include "tessaloy/identity.hpp"
#include "tessaloy/invite.hpp"
#include "tessaloy/session.hpp"

namespace tessaloy {

inline constexpr std::string_view PROTOCOL_NO_IDENTITY = "Noise_NNpsk0_25519_ChaChaPoly_BLAKE2s";
inline constexpr std::string_view PROTOCOL_IDENTITY = "Noise_XXpsk3_25519_ChaChaPoly_BLAKE2s";

enum class Role { Initiator, Responder };

struct HandshakeSettings {
  Duration handshake_timeout = 30s;
  std::optional<Duration> io_timeout = Duration(300s);
  std::uint64_t max_message_size = MAX_LOGICAL_MESSAGE;
  bool use_identity = true;

  static HandshakeSettings from(const NodeConfig& c) {
    return {c.handshake_timeout, c.io_timeout, c.max_message_size, c.use_identity};
  }
};

struct HandshakeOutcome {
  noise::TransportState transport;
  Key32 handshake_hash{};
  std::optional<Key32> remote_static;
};

Task<Result<HandshakeOutcome>> run_handshake(noise::HandshakeState state, ByteStream& stream);

// Takes the stream; on failure it is closed. `expected_peer` is the responder's check of the
// guest's static key (nothing is checked when absent).
Task<Result<Session>> handshake_stream(StreamPtr stream, LinkMode mode, HandshakeSettings settings, Invite invite,
                                       std::optional<Identity> identity, Role role,
                                       std::optional<Key32> expected_peer = std::nullopt);
Task<Result<Session>> handshake_tcp(StreamPtr stream, HandshakeSettings settings, Invite invite,
                                    std::optional<Identity> identity, Role role,
                                    std::optional<Key32> expected_peer = std::nullopt);
Task<Result<Session>> handshake_relay(StreamPtr stream, HandshakeSettings settings, Invite invite,
                                      std::optional<Identity> identity, Role role,
                                      std::optional<Key32> expected_peer = std::nullopt);

}  // namespace tessaloy
