#pragma once
// A connected byte stream as the handshake and the session see it: direct TCP or a relay pipe.
// The read and write directions are independent, so one read and one write may be in flight at
// once; every operation honours per-operation cancellation.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>

#include <chrono>
#include <memory>
#include <optional>

#include "tessaloy/config.hpp"

namespace tessaloy {

namespace asio = boost::asio;
template <class T = void>
using Task = asio::awaitable<T>;
using ErrorCode = boost::system::error_code;

struct IoResult {
  ErrorCode ec;
  std::size_t n = 0;
};

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  virtual asio::any_io_executor get_executor() = 0;
  virtual Task<IoResult> read_some(asio::mutable_buffer buffer) = 0;
  virtual Task<IoResult> write_some(asio::const_buffer buffer) = 0;
  // Ends both directions; pending operations finish with an error.
  virtual void close() = 0;
};

using StreamPtr = std::shared_ptr<ByteStream>;

// Now plus a limit on the monotonic clock; absent when the sum does not fit the clock.
std::optional<std::chrono::steady_clock::time_point> deadline_after(Duration limit);

}  // namespace tessaloy
