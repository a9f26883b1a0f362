#pragma once
// One side of a live link: configuration, optional direct listener, optional relay base URL and
// optional static identity; makes invites and, as host, accepts the guest.
#include <optional>
#include <string>
#include <vector>

#include "tessaloy/config.hpp"
#include "tessaloy/identity.hpp"
#include "tessaloy/invite.hpp"
#include "tessaloy/session.hpp"
#include "tessaloy/transport/tcp.hpp"

namespace tessaloy {

struct Node {
  NodeConfig config;
  std::optional<Listener> listener;
  std::optional<std::string> relay_url;
  std::optional<Identity> identity;

  static Node from_env();
  // A node holding a TCP listener bound at `address` ("0.0.0.0:0": every interface, any port).
  static Task<Result<Node>> bind(std::string address);

  // The node with `url`, normalized, as its relay address (replacing any earlier one).
  Result<Node> with_relay(std::string_view url) &&;

  Result<Invite> make_invite(std::chrono::seconds ttl) const;

  // The host's wait for the guest holding `invite`, directly, through the relay, or both at once.
  // `expected_peer`, when given, is the only guest static key accepted.
  Task<Result<Session>> accept_peer(Invite invite, std::optional<Key32> expected_peer = std::nullopt) const;

  // The guest's join: directly when the configuration allows and the invite lists addresses,
  // else (or after that failed) through the invite's relay room, or the node's when it names none.
  Task<Result<Session>> connect_peer(Invite invite) const;
};

// The direct addresses a host advertises for a port, loopback first.
std::vector<std::string> local_addresses(std::uint16_t port);

}  // namespace tessaloy
