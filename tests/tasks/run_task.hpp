#pragma once
// Runs one task on a runtime's threads and waits for what it returns.
#include "runtime/runtime.hpp"

#include <boost/asio/use_future.hpp>

namespace quorvane::testing {

template <class T>
T run_task(runtime::Runtime& rt, runtime::Task<T> task) {
    return runtime::asio::co_spawn(rt.executor(), std::move(task), runtime::asio::use_future).get();
}

}  // namespace quorvane::testing
