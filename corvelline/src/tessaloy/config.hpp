#pragma once
// Limits and switches with which a node dials, accepts, waits for relay peers and runs sessions.
#include <chrono>
#include <cstdint>
#include <optional>

namespace tessaloy {

using Duration = std::chrono::nanoseconds;
using namespace std::chrono_literals;

inline constexpr std::uint64_t MAX_LOGICAL_MESSAGE = 26'214'400;

struct NodeConfig {
  Duration handshake_timeout = 30s;
  std::optional<Duration> io_timeout = Duration(300s);
  std::uint64_t max_message_size = MAX_LOGICAL_MESSAGE;
  bool use_identity = true;
  Duration dial_timeout = 3s;
  Duration relay_wait = 120s;
  std::optional<Duration> accept_timeout = Duration(180s);
  bool try_direct = true;
  bool force_relay = false;

  static NodeConfig defaults() { return {}; }
};

}  // namespace tessaloy
