/*
 * Checks the ways a spawned task can end: by returning, by abort, by an exception, or after
 * awaiting blocking work. The TaskHandle tests share one pattern: a task on an `io_context` moves
 * only while `run_until` drives it, so the test decides how far it gets before an abort. The
 * Runtime test has worker threads and polls the handle instead.
 */
#include "runtime/task.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "runtime/run_until.hpp"
#include "runtime/runtime.hpp"
#include "runtime/timer.hpp"

using namespace quorvane::runtime;
using namespace std::chrono_literals;

TEST(TaskHandle, TellsWhenTheTaskHasFinished) {
    asio::io_context io;
    auto h = spawn(io.get_executor(), []() -> Task<void> { co_return; }());
    EXPECT_FALSE(h.is_finished());
    ASSERT_TRUE(run_until(io, [&] { return h.is_finished(); }));
    // A handle made without a task counts as finished, so a wait on it ends at once.
    EXPECT_TRUE(TaskHandle{}.is_finished());
}

TEST(TaskHandle, AbortReachesAPendingTimer) {
    asio::io_context io;
    bool passed_the_wait = false;
    auto h = spawn(io.get_executor(), [](bool& passed) -> Task<void> {
        co_await sleep_for(1h);
        passed = true;
    }(passed_the_wait));
    // The condition never holds: this just runs the context for 30 ms, so the timer is pending
    // when the abort comes.
    run_until(io, [] { return false; }, 30ms);
    h.abort();
    ASSERT_TRUE(run_until(io, [&] { return h.is_finished(); }));
    EXPECT_FALSE(passed_the_wait);
}

TEST(TaskHandle, AbortBeforeTheFirstWaitStillStopsTheTask) {
    asio::io_context io;
    bool passed_the_wait = false;
    auto h = spawn(io.get_executor(), [](bool& passed) -> Task<void> {
        co_await sleep_for(1h);
        passed = true;
    }(passed_the_wait));
    // The context has not run yet, so the body has not started. A lost abort would leave the
    // one-hour wait to outlast `run_until`'s ten seconds.
    h.abort();
    ASSERT_TRUE(run_until(io, [&] { return h.is_finished(); }));
    EXPECT_FALSE(passed_the_wait);
}

TEST(TaskHandle, AFailingTaskEndsAlone) {
    asio::io_context io;
    auto bad = spawn(io.get_executor(), []() -> Task<void> {
        // The `co_return` below is never reached but makes the lambda a coroutine; without it the
        // exception would leave the call itself, before `spawn`.
        throw std::runtime_error("boom");
        co_return;
    }());
    auto good = spawn(io.get_executor(), []() -> Task<void> { co_await sleep_for(1ms); }());
    ASSERT_TRUE(run_until(io, [&] { return bad.is_finished() && good.is_finished(); }));
}

TEST(Runtime, BlockingWorkIsAwaitedFromATaskOnTheWorkers) {
    Runtime rt(2, 1);
    std::atomic<int> result{0};
    auto h = spawn(rt.executor(), [](Runtime& rt, std::atomic<int>& result) -> Task<void> {
        int v = co_await run_blocking(rt.blocking_pool(), [] { return 6 * 7; });
        result = v;
    }(rt, result));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!h.is_finished() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // Still 0 if the loop above ended at its deadline.
    EXPECT_EQ(result.load(), 42);
}
