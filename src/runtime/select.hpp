#pragma once
// Waiting for whichever of a few operations ends first is asio's `a || b || c`, always inside
// `on_strand`: the value of the first to end without an exception, at its index (a void branch
// gives `std::monostate`); the others are cancelled and waited for; when all fail,
// `multiple_exceptions` carries the first failure; cancelling the caller cancels every branch.
// Bring the operators in where they are used with `using namespace runtime::awaitable_operators;`.
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "runtime/asio.hpp"

namespace quorvane::runtime {

namespace awaitable_operators = asio::experimental::awaitable_operators;

//! Whether `ex` is a strand, which runs one of its handlers at a time.
bool is_strand(const Executor& ex);

//! Runs `select` (an `a || b`) on the caller's strand, or on a new strand of the caller's executor
//! when the caller runs straight on the workers. The branches run where the select runs, and the
//! first to end cancels the others from its own completion: on the multi-threaded workers a branch
//! is then cancelled on one thread while it runs on another, and freed memory is reached. Every
//! task `spawn` starts has a strand of its own, and its selects share it and the task's data.
template <class T>
Task<T> on_strand(Task<T> select) {
    const Executor caller = co_await asio::this_coro::executor;
    if (is_strand(caller)) co_return co_await std::move(select);
    auto elsewhere = asio::co_spawn(asio::make_strand(caller), std::move(select), use_awaitable);
    co_return co_await std::move(elsewhere);
}

}  // namespace quorvane::runtime
