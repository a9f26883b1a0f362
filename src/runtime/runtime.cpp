/*
 * Runs one io_context on several threads, with blocking work on a separate pool.
 */
#include "runtime/runtime.hpp"

namespace quorvane::runtime {

Runtime::Runtime(unsigned workers, unsigned blocking_threads)
    : guard_(asio::make_work_guard(io_)), blocking_(blocking_threads == 0 ? 1 : blocking_threads) {
    // hardware_concurrency() may return 0, so max keeps at least one worker.
    if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { io_.run(); });
}

Runtime::~Runtime() { shutdown(); }

void Runtime::shutdown() {
    guard_.reset();
    io_.stop();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    // Emptied so that the destructor's repeat call finds no thread to join.
    threads_.clear();
    blocking_.stop();
    blocking_.join();
}

}  // namespace quorvane::runtime
