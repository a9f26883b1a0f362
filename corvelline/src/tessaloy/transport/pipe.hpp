#pragma once
// An in-memory duplex byte pipe with a bounded buffer per direction. Each end is a ByteStream;
// dropping or closing an end closes both directions: the other end reads what is buffered, then
// end-of-stream, and its writes fail. Safe across threads.
#include <memory>
#include <utility>

#include "tessaloy/stream.hpp"

namespace tessaloy {

inline constexpr std::size_t PIPE_BUFFER = 262'144;

struct PipeShared;

class PipeEnd : public ByteStream {
 public:
  PipeEnd(std::shared_ptr<PipeShared> shared, bool first, asio::any_io_executor executor);
  ~PipeEnd() override;
  asio::any_io_executor get_executor() override { return executor_; }
  Task<IoResult> read_some(asio::mutable_buffer buffer) override;
  Task<IoResult> write_some(asio::const_buffer buffer) override;
  void close() override;

 private:
  std::shared_ptr<PipeShared> shared_;
  bool first_;
  asio::any_io_executor executor_;
};

std::pair<std::shared_ptr<PipeEnd>, std::shared_ptr<PipeEnd>> make_pipe(asio::any_io_executor executor,
                                                                        std::size_t capacity = PIPE_BUFFER);

}  // namespace tessaloy
