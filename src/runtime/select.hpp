#pragma once
// Waiting for whichever of a few operations ends first is asio's `a || b || c`: the value of the
// first to end without an exception, at its index (a void branch gives `std::monostate`); the
// others are cancelled and waited for; when all fail, `multiple_exceptions` carries the first
// failure; cancelling the caller cancels every branch. Bring it in where it is used with
// `using namespace runtime::awaitable_operators;`.
//
// The branches run on the caller's executor and the first to end cancels the others from its own
// completion, so that executor must be a strand: straight on the multi-threaded workers a branch
// is cancelled on one thread while it runs on another, and freed memory is reached. Every task
// `spawn` starts runs on a strand of its own, and whatever it awaits or starts on its own executor
// runs there too; the branches may then share the caller's data without a lock.
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "runtime/asio.hpp"

namespace quorvane::runtime {

namespace awaitable_operators = asio::experimental::awaitable_operators;

}  // namespace quorvane::runtime
