#pragma once
// A bounded first-in first-out queue between coroutines on any threads. Items live under a mutex;
// waiting uses wake-up signals only, so a wait that is cancelled or loses a race never takes an
// item with it.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <deque>
#include <mutex>
#include <optional>

#include "tessaloy/deadline.hpp"

namespace tessaloy {

template <class T>
class Mailbox {
 public:
  Mailbox(asio::any_io_executor executor, std::size_t capacity)
      : capacity_(capacity), pushed_(executor, 1), popped_(executor, 1) {}

  // Waits while full; false once the mailbox is closed.
  Task<bool> push(T item) {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (closed_) co_return false;
        if (items_.size() < capacity_) {
          items_.push_back(std::move(item));
          pushed_.try_send(ErrorCode{});
          co_return true;
        }
      }
      auto [ec] = co_await popped_.async_receive(asio::as_tuple(asio::use_awaitable));
      if (ec) co_return false;
    }
  }

  std::optional<T> try_pop() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    popped_.try_send(ErrorCode{});
    return item;
  }

  enum class Wait { Item, Closed, Timeout };
  struct Popped {
    Wait state;
    std::optional<T> item;
  };

  // The next item; Closed once closed and empty; Timeout when the deadline passes first.
  Task<Popped> pop(std::optional<TimePoint> deadline = std::nullopt) {
    for (;;) {
      if (auto item = try_pop()) co_return Popped{Wait::Item, std::move(item)};
      {
        std::lock_guard lock(mutex_);
        if (closed_ && items_.empty()) co_return Popped{Wait::Closed, std::nullopt};
        if (!items_.empty()) continue;
      }
      auto woke = co_await run_until(deadline, wait_pushed());
      if (!woke) co_return Popped{Wait::Timeout, std::nullopt};
      // A caller that gave up while the wake-up was on its way must not take an item it will
      // never see.
      auto state = co_await asio::this_coro::cancellation_state;
      if (state.cancelled() != asio::cancellation_type::none) co_return Popped{Wait::Closed, std::nullopt};
    }
  }

  // Waits until an item is queued or the mailbox is closed, taking nothing: a select may drop the
  // result of a branch that finished alongside its winner, so the branch that races must not be
  // the one that takes. Item, Closed (closed and empty, or the wait was cancelled) or Timeout.
  Task<Wait> wait_ready(std::optional<TimePoint> deadline = std::nullopt) {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (!items_.empty()) co_return Wait::Item;
        if (closed_) co_return Wait::Closed;
      }
      auto woke = co_await run_until(deadline, wait_pushed());
      if (!woke) co_return Wait::Timeout;
      auto state = co_await asio::this_coro::cancellation_state;
      if (state.cancelled() != asio::cancellation_type::none) co_return Wait::Closed;
    }
  }

  // Wakes every waiter. Cancelling first also makes this safe while the executor's context is
  // being torn down: its channel service then drops the waiters without marking the channel
  // free of them, and a bare try_send would hand the wake-up to a waiter that is gone.
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    for (Signal* signal : {&pushed_, &popped_}) {
      signal->cancel();
      signal->try_send(ErrorCode{});  // kept for a waiter that has yet to start waiting
    }
  }

 private:
  Task<bool> wait_pushed() {
    auto [ec] = co_await pushed_.async_receive(asio::as_tuple(asio::use_awaitable));
    co_return !ec;
  }

  using Signal = asio::experimental::concurrent_channel<void(ErrorCode)>;
  std::mutex mutex_;
  std::deque<T> items_;
  std::size_t capacity_;
  bool closed_ = false;
  Signal pushed_;
  Signal popped_;
};

}  // namespace tessaloy
