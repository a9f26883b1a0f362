/*
 * Does the host's part of a link: collects the addresses to advertise, puts them into an invite
 * and waits for the guest. bind yields a Node with a listener and the environment's relay URL,
 * make_invite turns these into an Invite, and accept_peer chooses the route for it, running
 * direct_path, relay_path or both. The two route coroutines dereference the listener and the relay
 * URL without testing them, so accept_peer has to check these first. They also hold the Node by
 * reference, so it must outlive the wait.
 */
#include "tessaloy/node.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <cstdlib>

#include "tessaloy/deadline.hpp"
#include "tessaloy/handshake.hpp"
#include "tessaloy/log.hpp"
#include "tessaloy/transport/relay.hpp"
#include "tessaloy/transport/relay_address.hpp"

namespace tessaloy {

namespace {

// Only the route to it matters: connecting a UDP socket sends nothing.
constexpr const char* route_probe = "8.8.8.8";

// An IPv6 address contains colons itself, so the brackets keep the port separable.
std::string address_text(const asio::ip::address& a, std::uint16_t port) {
  if (a.is_v6()) return "[" + a.to_string() + "]:" + std::to_string(port);
  return a.to_string() + ":" + std::to_string(port);
}

bool skipped(const asio::ip::address& a) {
  if (a.is_v4()) return a.is_unspecified() || a.to_v4().to_bytes()[0] == 127;
  auto v6 = a.to_v6();
  return v6.is_unspecified() || v6.is_loopback() || v6.is_link_local();
}

void append_unique(std::vector<std::string>& list, std::string text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
}

std::string machine_name() {
  for (const char* name : {"COMPUTERNAME", "HOSTNAME"}) {
    const char* v = std::getenv(name);
    if (v && is_utf8(as_bytes(v))) return v;
  }
  // This name normally resolves to loopback, which skipped() drops, so the fallback adds nothing
  // to the list and does no harm.
  return "localhost";
}

// Anyone can connect to the listening port: a connection that fails its handshake (a stranger's
// connect-and-close, a scanner) ends nothing, and the host goes on accepting until a guest
// completes the handshake or the accept deadline passes.
Task<Result<Session>> direct_path(const Node& node, Invite invite, std::optional<Key32> expected_peer) {
  // Fixed once before the loop, so failed handshakes do not extend the time allowed. Without
  // accept_timeout there is no deadline.
  auto deadline = node.config.accept_timeout ? deadline_after(*node.config.accept_timeout) : std::nullopt;
  for (;;) {
    auto accepting = run_until(deadline, accept_tcp_peer(node.listener->acceptor));
    auto accepted = co_await std::move(accepting);
    // Two layers of result: an empty outer one means the deadline passed, an error in the inner
    // one means that accepting itself failed, which ends the wait.
    if (!accepted) co_return fail(TransportError::timeout("accept timed out"));
    if (!*accepted) co_return fail(accepted->error());
    // The handshake consumes its invite, and the loop needs the original for the next connection
    // and for the expiry check.
    Invite attempt = invite;
    auto handshaking = handshake_tcp(**accepted, HandshakeSettings::from(node.config), std::move(attempt),
                                     node.identity, Role::Responder, expected_peer);
    auto session = co_await std::move(handshaking);
    if (session) co_return std::move(session);
    // An expired invite fails every later handshake as well.
    if (auto valid = invite.check_expiry(); !valid) co_return fail(valid.error());
    log_event(LogLevel::Debug, "tessaloy::node", "direct handshake failed; still accepting",
              {{"error", session.error().to_string()}});
  }
}

Task<Result<Session>> relay_path(const Node& node, Invite invite, std::optional<Key32> expected_peer) {
  auto stream = co_await connect_relay(node.config.relay_wait, *invite.relay_url, invite.room_id, invite.token);
  if (!stream) co_return fail(stream.error());
  co_return co_await handshake_relay(*stream, HandshakeSettings::from(node.config), std::move(invite), node.identity,
                                     Role::Responder, expected_peer);
}

}  // namespace

std::vector<std::string> local_addresses(std::uint16_t port) {
  std::vector<std::string> out{"127.0.0.1:" + std::to_string(port)};
  asio::io_context io;
  {
    asio::ip::udp::socket probe(io);
    ErrorCode ec;
    probe.open(asio::ip::udp::v4(), ec);
    if (!ec) probe.bind({asio::ip::address_v4::any(), 0}, ec);
    if (!ec) probe.connect({asio::ip::make_address(route_probe), 80}, ec);
    // An error in one step skips those after it. When all succeed, the connected socket's local
    // address is the one the system would use for outgoing traffic, which becomes the second entry
    // after loopback.
    auto local = ec ? asio::ip::udp::endpoint() : probe.local_endpoint(ec);
    if (!ec) {
      auto a = local.address();
      bool loopback = a.is_v4() ? a.to_v4().to_bytes()[0] == 127 : a.to_v6().is_loopback();
      if (!loopback) append_unique(out, address_text(a, port));
    }
  }
  std::vector<std::string> resolved;
  asio::ip::tcp::resolver resolver(io);
  ErrorCode ec;
  // This lookup is synchronous and blocks the calling thread. A failure is not reported; the
  // addresses found so far are returned.
  auto results = resolver.resolve(machine_name(), "0", ec);
  if (!ec) {
    for (const auto& entry : results) {
      auto a = entry.endpoint().address();
      if (!skipped(a)) append_unique(resolved, address_text(a, port));
    }
  }
  for (auto& r : resolved) append_unique(out, std::move(r));
  return out;
}

Node Node::from_env() {
  Node node;
  node.relay_url = relay_url_from_env();
  return node;
}

Task<Result<Node>> Node::bind(std::string address) {
  auto listener = co_await bind_listener(std::move(address));
  if (!listener) co_return fail(listener.error());
  Node node = from_env();
  node.listener = std::move(*listener);
  co_return node;
}

Result<Invite> Node::make_invite(std::chrono::seconds ttl) const {
  InviteOptions options;
  if (listener && !config.force_relay) options.addrs = listener->addrs;
  options.relay_url = relay_url;
  if (identity) options.host_pk = identity->public_key;
  // A negative ttl becomes 0 before the unsigned cast, which would otherwise turn -1 into an
  // almost endless lifetime. The resulting invite is expired from the start.
  options.ttl = std::chrono::duration<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(ttl.count(), 0)));
  return Invite::create(options);
}

Task<Result<Session>> Node::accept_peer(Invite invite, std::optional<Key32> expected_peer) const {
  if (auto valid = invite.check_expiry(); !valid) co_return fail(valid.error());
  if (config.force_relay) {
    if (!invite.relay_url)
      co_return fail(TransportError::connection_failed("force_relay set but invite has no relay_url"));
    co_return co_await relay_path(*this, std::move(invite), expected_peer);
  }
  // Outside force_relay a listener is required even when the invite names a relay, because the
  // direct route then always takes part.
  if (!listener) co_return fail(TransportError::session("accept_peer requires Node::bind"));
  if (!invite.relay_url) co_return co_await direct_path(*this, std::move(invite), expected_peer);
  // Both ways at once; the first to finish decides, success or failure, and the other is dropped.
  using namespace asio::experimental::awaitable_operators;
  // Each branch gets its own copy of the invite, since both consume theirs while running side by
  // side.
  auto race = direct_path(*this, invite, expected_peer) || relay_path(*this, invite, expected_peer);
  auto winner = co_await std::move(race);
  if (winner.index() == 0) co_return std::move(std::get<0>(winner));
  co_return std::move(std::get<1>(winner));
}

}  // namespace tessaloy
