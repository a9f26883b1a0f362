/*
 * Joins two stream ends in memory through a pair of bounded byte queues, one for each way the
 * bytes travel. A write copies in what fits and signals the reader; a read takes what is there and
 * signals the writer, so a full queue holds the writer back. Closing or destroying either end
 * closes both ways, yet bytes queued before that can still be read.
 */
#include "tessaloy/transport/pipe.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <deque>
#include <mutex>

namespace tessaloy {

namespace {
// A wake-up signal: one pending at most, so signalling never waits.
using Signal = asio::experimental::concurrent_channel<void(ErrorCode)>;
}  // namespace

struct Direction {
  Direction(asio::any_io_executor ex, std::size_t cap) : capacity(cap), readable(ex, 1), writable(ex, 1) {}
  std::mutex mutex;
  std::deque<std::uint8_t> bytes;
  bool closed = false;
  std::size_t capacity;
  // A signal only says "look again": a woken side checks the queue under the mutex, so a stale one
  // costs one more turn of the loop.
  Signal readable;
  Signal writable;

  void close(bool signal) {
    {
      std::lock_guard lock(mutex);
      closed = true;
    }
    // One signal wakes one waiter, enough for one read and one write in flight at each end.
    if (!signal) return;
    readable.try_send(ErrorCode{});
    writable.try_send(ErrorCode{});
  }
};

struct PipeShared {
  PipeShared(asio::any_io_executor ex, std::size_t cap) : to_second(ex, cap), to_first(ex, cap) {}
  Direction to_second;
  Direction to_first;
};

PipeEnd::PipeEnd(std::shared_ptr<PipeShared> shared, bool first, asio::any_io_executor executor)
    : shared_(std::move(shared)), first_(first), executor_(std::move(executor)) {}

namespace {
// A stopped loop that is being torn down destroys the coroutines still parked in it, and with
// them the last pipe ends; its channel service may already be gone by then, and nobody is left
// to wake.
bool loop_stopped(const asio::any_io_executor& executor) {
  using IoExecutor = asio::io_context::executor_type;
  if (const auto* e = executor.target<IoExecutor>()) return e->context().stopped();
  if (const auto* s = executor.target<asio::strand<IoExecutor>>()) return s->get_inner_executor().context().stopped();
  // The inner executor may itself be a strand or an io_context's, hence the recursion. A kind not
  // matched here counts as running, so its waiters are signalled.
  if (const auto* s = executor.target<asio::strand<asio::any_io_executor>>()) return loop_stopped(s->get_inner_executor());
  return false;
}
}  // namespace

PipeEnd::~PipeEnd() { close(); }

void PipeEnd::close() {
  const bool signal = !loop_stopped(executor_);
  shared_->to_second.close(signal);
  shared_->to_first.close(signal);
}

Task<IoResult> PipeEnd::read_some(asio::mutable_buffer buffer) {
  Direction& d = first_ ? shared_->to_first : shared_->to_second;
  for (;;) {
    {
      std::unique_lock lock(d.mutex);
      // Looked at before `closed`, so a reader drains what is left before it gets eof.
      if (!d.bytes.empty() || buffer.size() == 0) {
        std::size_t n = std::min(buffer.size(), d.bytes.size());
        auto* out = static_cast<std::uint8_t*>(buffer.data());
        std::copy_n(d.bytes.begin(), n, out);
        d.bytes.erase(d.bytes.begin(), d.bytes.begin() + static_cast<std::ptrdiff_t>(n));
        lock.unlock();
        d.writable.try_send(ErrorCode{});
        co_return IoResult{{}, n};
      }
      if (d.closed) co_return IoResult{asio::error::eof, 0};
    }
    // The mutex is free by now; a write that slips in before this wait leaves its signal in the
    // channel, so the wait ends at once.
    auto [ec] = co_await d.readable.async_receive(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return IoResult{ec, 0};
  }
}

Task<IoResult> PipeEnd::write_some(asio::const_buffer buffer) {
  Direction& d = first_ ? shared_->to_second : shared_->to_first;
  for (;;) {
    {
      std::unique_lock lock(d.mutex);
      // Unlike in a read, `closed` comes first: even an empty write fails once the pipe is closed.
      if (d.closed) co_return IoResult{asio::error::broken_pipe, 0};
      std::size_t space = d.capacity - d.bytes.size();
      if (space > 0 || buffer.size() == 0) {
        // May be a part only: with capacity 8 and 5 bytes queued, a write of 6 takes 3 and returns
        // 3, and the caller offers the rest again.
        std::size_t n = std::min(space, buffer.size());
        auto* in = static_cast<const std::uint8_t*>(buffer.data());
        d.bytes.insert(d.bytes.end(), in, in + n);
        lock.unlock();
        d.readable.try_send(ErrorCode{});
        co_return IoResult{{}, n};
      }
    }
    auto [ec] = co_await d.writable.async_receive(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return IoResult{ec, 0};
  }
}

std::pair<std::shared_ptr<PipeEnd>, std::shared_ptr<PipeEnd>> make_pipe(asio::any_io_executor executor,
                                                                        std::size_t capacity) {
  auto shared = std::make_shared<PipeShared>(executor, capacity);
  return {std::make_shared<PipeEnd>(shared, true, executor), std::make_shared<PipeEnd>(shared, false, executor)};
}

}  // namespace tessaloy
