#include "tessaloy/transport/tcp.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "tessaloy/deadline.hpp"
#include "tessaloy/log.hpp"
#include "tessaloy/node.hpp"

namespace tessaloy {

namespace {

constexpr auto tcp_await = asio::as_tuple(asio::use_awaitable);
using Outcome = Result<std::shared_ptr<TcpStream>>;
using DialChannel = asio::experimental::concurrent_channel<void(ErrorCode, Outcome)>;

TransportError unresolved() { return TransportError::io("could not resolve to any address"); }

Task<Result<tcp::resolver::results_type>> resolve(std::string host, std::string port) {
  tcp::resolver resolver(co_await asio::this_coro::executor);
  auto [ec, results] = co_await resolver.async_resolve(host, port, tcp_await);
  if (ec || results.empty()) co_return fail(unresolved());
  co_return results;
}

Task<Outcome> connect_one(std::string address) {
  auto parts = split_host_port(address);
  if (!parts) co_return fail(unresolved());
  auto endpoints = co_await resolve(parts->first, parts->second);
  if (!endpoints) co_return fail(endpoints.error());
  tcp::socket socket(co_await asio::this_coro::executor);
  auto [ec, ep] = co_await asio::async_connect(socket, *endpoints, tcp_await);
  if (ec) co_return fail(TransportError::io(ec.message()));
  co_return std::make_shared<TcpStream>(std::move(socket));
}

Task<void> dial_direct_peer(std::string address, Duration limit, std::shared_ptr<DialChannel> channel) {
  auto outcome = co_await run_until(deadline_after(limit), connect_one(address));
  Outcome result = outcome ? std::move(*outcome) : Outcome(fail(TransportError::timeout("dial " + address + " timed out")));
  if (result) log_event(LogLevel::Debug, "tessaloy::transport::tcp", "direct TCP connected", {{"addr", address}});
  // With the dialer gone the send fails and a connected stream closes as it is dropped.
  co_await channel->async_send(ErrorCode{}, std::move(result), tcp_await);
}

}  // namespace

TcpStream::TcpStream(tcp::socket socket)
    : strand_(asio::make_strand(socket.get_executor())), socket_(std::move(socket)) {}

Task<IoResult> TcpStream::read_some(asio::mutable_buffer buffer) {
  auto [ec, n] = co_await socket_.async_read_some(buffer, tcp_await);
  co_return IoResult{ec, n};
}

Task<IoResult> TcpStream::write_some(asio::const_buffer buffer) {
  auto [ec, n] = co_await socket_.async_write_some(buffer, tcp_await);
  co_return IoResult{ec, n};
}

void TcpStream::close() {
  asio::post(strand_, [self = shared_from_this()] {
    ErrorCode ignored;
    self->socket_.shutdown(tcp::socket::shutdown_both, ignored);
    self->socket_.close(ignored);
  });
}

Result<std::pair<std::string, std::string>> split_host_port(std::string_view text) {
  auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == text.size()) return fail(unresolved());
  std::string_view host = text.substr(0, colon);
  if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
  return std::pair{std::string(host), std::string(text.substr(colon + 1))};
}

Task<Result<Listener>> bind_listener(std::string address) {
  auto parts = split_host_port(address);
  if (!parts) co_return fail(parts.error());
  auto endpoints = co_await resolve(parts->first, parts->second);
  if (!endpoints) co_return fail(endpoints.error());
  auto acceptor = std::make_shared<tcp::acceptor>(co_await asio::this_coro::executor);
  ErrorCode last;
  for (const auto& entry : *endpoints) {
    ErrorCode ec;
    tcp::acceptor candidate(acceptor->get_executor());
    candidate.open(entry.endpoint().protocol(), ec);
    if (!ec) candidate.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) candidate.bind(entry.endpoint(), ec);
    if (!ec) candidate.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) {
      *acceptor = std::move(candidate);
      last = {};
      break;
    }
    last = ec;
  }
  if (last || !acceptor->is_open()) co_return fail(TransportError::io(last.message()));
  ErrorCode ec;
  auto local = acceptor->local_endpoint(ec);
  if (ec) co_return fail(TransportError::io(ec.message()));
  co_return Listener{acceptor, local.port(), local_addresses(local.port())};
}

Task<Result<std::shared_ptr<TcpStream>>> accept_tcp_peer(std::shared_ptr<tcp::acceptor> acceptor) {
  for (;;) {
    auto [ec, socket] = co_await acceptor->async_accept(tcp_await);
    if (ec == asio::error::would_block || ec == asio::error::try_again) continue;
    if (ec) co_return fail(TransportError::io(ec.message()));
    ErrorCode peer_ec;
    auto peer = socket.remote_endpoint(peer_ec);
    std::string peer_text = peer_ec ? "?" : peer.address().to_string() + ":" + std::to_string(peer.port());
    log_event(LogLevel::Debug, "tessaloy::transport::tcp", "accepted direct TCP peer", {{"peer", peer_text}});
    co_return std::make_shared<TcpStream>(std::move(socket));
  }
}

Task<Result<std::shared_ptr<TcpStream>>> dial_direct(std::vector<std::string> addrs, Duration dial_timeout) {
  if (addrs.empty()) co_return fail(TransportError::connection_failed("no direct addresses in invite"));
  auto executor = co_await asio::this_coro::executor;
  auto channel = std::make_shared<DialChannel>(executor, addrs.size());
  for (const auto& a : addrs) asio::co_spawn(executor, dial_direct_peer(a, dial_timeout, channel), asio::detached);
  TransportError last = TransportError::connection_failed("all direct dials failed");
  for (std::size_t outstanding = addrs.size(); outstanding > 0; --outstanding) {
    auto [ec, outcome] = co_await channel->async_receive(tcp_await);
    if (ec) break;
    if (outcome) {
      channel->close();
      co_return std::move(*outcome);
    }
    last = std::move(outcome.error());
  }
  co_return fail(std::move(last));
}

}  // namespace tessaloy
