#pragma once
// A relay of our own for the tests, on Boost.Beast: pairs the two clients of one room path,
// greets and announces with the relay's status lines, and forwards messages between them. A
// script can replace the greeting to exercise the client's wait for the peer.
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <string>
#include <vector>

#include "tessaloy/stream.hpp"

namespace tessaloy::test {

struct RelayMessage {
  enum Kind { Text, Binary, Ping, Close } kind;
  std::string data;
};

struct RelayScript {
  // Sent to every client on arrival instead of the waiting line; with `pair` false nothing else
  // happens but an echo of what the client sends.
  std::vector<RelayMessage> greeting;
  bool pair = true;
};

class TestRelay {
 public:
  TestRelay(asio::any_io_executor executor, RelayScript script = {});
  ~TestRelay();
  std::uint16_t port() const;
  std::string base_url() const { return "ws://127.0.0.1:" + std::to_string(port()); }
  // Paths of the rooms clients asked for, in order of arrival.
  const std::vector<std::string>& paths() const;
  // Sizes of the binary messages clients sent.
  const std::vector<std::size_t>& binary_sizes() const;
  int closes_seen() const;

  // What happens to the next binary message of at least `min_size` bytes forwarded between a
  // pair: its last byte changed, the message forwarded twice, or its last byte dropped.
  // Callable from any thread.
  enum class Tamper { None, Alter, Replay, Truncate };
  void tamper_next(Tamper how, std::size_t min_size = 1);
  // How many messages were tampered with so far.
  int tampered() const;
  // From now on the relay reads what the pairs send and forwards nothing, keeping every
  // connection open: a network that holds a connection without carrying it. Callable from any
  // thread.
  void stop_forwarding();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tessaloy::test
