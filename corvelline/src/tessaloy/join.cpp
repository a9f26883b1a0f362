// The guest's half of a meeting: reach the host named by an invite directly or through its relay
// room, then run the handshake as the initiator, checking the host's key against the invite.
#include <string>
#include <vector>

#include "tessaloy/handshake.hpp"
#include "tessaloy/log.hpp"
#include "tessaloy/node.hpp"
#include "tessaloy/transport/relay.hpp"
#include "tessaloy/transport/relay_address.hpp"

namespace tessaloy {

namespace {

constexpr std::string_view node_target = "tessaloy::node";

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += "; ";
    out += p;
  }
  return out;
}

}  // namespace

Result<Invite> Invite::with_relay_url(std::string_view url) && {
  auto normalized = normalize_relay_url(url);
  if (!normalized) return fail(normalized.error());
  relay_url = std::move(*normalized);
  return std::move(*this);
}

Result<Node> Node::with_relay(std::string_view url) && {
  auto normalized = normalize_relay_url(url);
  if (!normalized) return fail(normalized.error());
  relay_url = std::move(*normalized);
  return std::move(*this);
}

Task<Result<Session>> Node::connect_peer(Invite invite) const {
  if (auto valid = invite.check_expiry(); !valid) co_return fail(valid.error());
  if (!invite.relay_url && relay_url) {
    auto given = std::move(invite).with_relay_url(*relay_url);
    if (!given) co_return fail(given.error());
    invite = std::move(*given);
  }
  const auto settings = HandshakeSettings::from(config);
  std::vector<std::string> errors;

  if (config.try_direct && !config.force_relay && !invite.addrs.empty()) {
    // Arguments go into locals first: g++ 12 destroys temporaries of an awaited call twice
    // (docs/toolchain.md, rule 9).
    auto dialing = dial_direct(invite.addrs, config.dial_timeout);
    auto dialed = co_await std::move(dialing);
    if (!dialed) {
      log_event(LogLevel::Info, node_target, "direct dial failed", {{"error", dialed.error().to_string()}});
      errors.push_back("direct dial: " + dialed.error().to_string());
    } else {
      auto shaking = handshake_tcp(*dialed, settings, invite, identity, Role::Initiator);
      auto session = co_await std::move(shaking);
      if (session) co_return std::move(*session);
      log_event(LogLevel::Warn, node_target, "direct handshake failed", {{"error", session.error().to_string()}});
      errors.push_back("direct handshake: " + session.error().to_string());
    }
  }

  if (!invite.relay_url) {
    errors.push_back("no relay_url in invite");
    co_return fail(TransportError::connection_failed(joined(errors)));
  }
  auto connecting = connect_relay(config.relay_wait, *invite.relay_url, invite.room_id, invite.token);
  auto stream = co_await std::move(connecting);
  // A certificate the relay's address does not earn is no path that failed: it is said as it is.
  if (!stream && stream.error().kind == ErrorKind::UntrustedCertificate) co_return fail(stream.error());
  if (!stream) {
    errors.push_back("relay: " + stream.error().to_string());
    co_return fail(TransportError::connection_failed(joined(errors)));
  }
  auto shaking = handshake_relay(*stream, settings, std::move(invite), identity, Role::Initiator);
  co_return co_await std::move(shaking);
}

}  // namespace tessaloy
