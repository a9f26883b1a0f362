#pragma once
// Runs an operation under an optional deadline: a missing deadline means no limit. The loser of
// the race is cancelled and has finished by the time this returns.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

#include <optional>

#include "tessaloy/stream.hpp"

namespace tessaloy {

using TimePoint = std::chrono::steady_clock::time_point;

template <class T>
Task<std::optional<T>> run_until(std::optional<TimePoint> deadline, Task<T> op) {
  using namespace asio::experimental::awaitable_operators;
  if (!deadline) {
    T value = co_await std::move(op);
    co_return std::optional<T>(std::move(value));
  }
  asio::steady_timer timer(co_await asio::this_coro::executor, *deadline);
  // The timer's cancellation comes back as a value: thrown, it cost an exception (and the
  // formatting of its message) for every operation that finished in time.
  auto both = std::move(op) || timer.async_wait(asio::as_tuple(asio::use_awaitable));
  auto outcome = co_await std::move(both);
  if (outcome.index() == 0) co_return std::optional<T>(std::move(std::get<0>(outcome)));
  // The timer ended first: the deadline passed, or this whole wait was cancelled from outside.
  const ErrorCode ended = std::get<0>(std::get<1>(outcome));
  if (ended) throw boost::system::system_error(ended);
  co_return std::nullopt;
}

}  // namespace tessaloy
