#pragma once
// The relay transport: a WebSocket to the room URL, the wait until the relay reports the other
// peer, and the RelayStream, a byte pipe whose far end two pump coroutines serve.
#include <memory>
#include <optional>
#include <string>

#include "tessaloy/bytes.hpp"
#include "tessaloy/error.hpp"
#include "tessaloy/stream.hpp"

namespace tessaloy {

using RelayStream = ByteStream;

inline constexpr std::size_t RELAY_SEND_BUFFER = 65'536;

// One message from the relay, as the wait and the reader pump see it.
struct WsMessage {
  enum Kind { Text, Binary, Close, End, ReadError } kind = End;
  Bytes data;           // the payload of Text and Binary
  std::string detail;   // the close frame's debug form, or the read error's text
};

// One open WebSocket, split by use: one reader and one writer may run at once.
class WsConnection {
 public:
  virtual ~WsConnection() = default;
  virtual asio::any_io_executor get_executor() = 0;
  virtual Task<WsMessage> read() = 0;
  virtual Task<ErrorCode> write_binary(ByteView data) = 0;
  virtual Task<void> close() = 0;
};

void ensure_tls_provider();

Task<Result<std::shared_ptr<RelayStream>>> connect_relay(Duration relay_wait, std::string base, std::string room_id,
                                                          std::string token);
Task<Status> wait_for_relay_peer(WsConnection& ws, std::optional<Bytes>& early_payload);
Task<Result<std::shared_ptr<RelayStream>>> start_relay_pumps(std::shared_ptr<WsConnection> ws,
                                                              std::optional<Bytes> early_payload);

}  // namespace tessaloy
