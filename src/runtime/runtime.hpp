#pragma once
// The multi-threaded asynchronous runtime: worker threads for tasks, and a separate pool for
// blocking work (disk, audio devices) so that it never holds up a worker.
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/thread_pool.hpp>

#include "runtime/asio.hpp"

namespace quorvane::runtime {

class Runtime {
public:
    //! Starts `workers` threads (0: one per core).
    explicit Runtime(unsigned workers = 0, unsigned blocking_threads = 4);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Executor executor() { return io_.get_executor(); }
    asio::thread_pool& blocking_pool() { return blocking_; }
    //! Stops the workers and waits for them; pending tasks are dropped.
    void shutdown();

private:
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    asio::thread_pool blocking_;
    std::vector<std::thread> threads_;
};

//! Runs `f` on the blocking pool and resumes the caller on its own executor with the result.
template <class F>
auto run_blocking(asio::thread_pool& pool, F f) -> Task<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    co_return co_await asio::co_spawn(
        pool.get_executor(), [f = std::move(f)]() mutable -> Task<R> { co_return f(); }, use_awaitable);
}

}  // namespace quorvane::runtime
