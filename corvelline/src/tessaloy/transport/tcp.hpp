#pragma once
// Direct TCP: the host's listener, one accept, and the guest's dial of every invite address at
// once, keeping the first connection.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>

#include <memory>
#include <string>
#include <vector>

#include "tessaloy/error.hpp"
#include "tessaloy/stream.hpp"

namespace tessaloy {

using tcp = asio::ip::tcp;

// A connected TCP socket as a ByteStream. Its operations and its close run on one strand, so the
// session's reader and writer and a close from another thread never overlap on the socket.
class TcpStream : public ByteStream, public std::enable_shared_from_this<TcpStream> {
 public:
  explicit TcpStream(tcp::socket socket);
  asio::any_io_executor get_executor() override { return strand_; }
  Task<IoResult> read_some(asio::mutable_buffer buffer) override;
  Task<IoResult> write_some(asio::const_buffer buffer) override;
  void close() override;
  tcp::socket& socket() { return socket_; }

 private:
  asio::strand<asio::any_io_executor> strand_;
  tcp::socket socket_;
};

struct Listener {
  std::shared_ptr<tcp::acceptor> acceptor;
  std::uint16_t port = 0;
  std::vector<std::string> addrs;  // advertised in invites
};

// "host:port" or "[v6]:port" split into its parts.
Result<std::pair<std::string, std::string>> split_host_port(std::string_view text);

Task<Result<Listener>> bind_listener(std::string address);
Task<Result<std::shared_ptr<TcpStream>>> accept_tcp_peer(std::shared_ptr<tcp::acceptor> acceptor);
Task<Result<std::shared_ptr<TcpStream>>> dial_direct(std::vector<std::string> addrs, Duration dial_timeout);

}  // namespace tessaloy
