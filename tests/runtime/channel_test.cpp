/*
 * Checks the channel between senders on any thread and one receiving coroutine: order, closing
 * from either end, and waits that are aborted or given up. The coroutines run on an io_context
 * that advances only inside run_until, so each test decides when the receiver may move. The
 * channel ends for the receiver once every copy of the sender is gone and the queued values are
 * taken.
 */
#include "runtime/channel.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/run_until.hpp"
#include "runtime/task.hpp"

using namespace quorvane::runtime;

TEST(Channel, DeliversInOrderThenReportsClosedWhenSendersAreGone) {
    asio::io_context io;
    auto [tx, rx] = make_channel<int>();
    std::vector<int> got;
    bool ended = false;
    // The lambda captures nothing and takes references as parameters, which live in the
    // coroutine's frame. Captures would be gone with the temporary lambda at the end of this
    // statement.
    spawn(io.get_executor(), [](Receiver<int>& rx, std::vector<int>& got, bool& ended) -> Task<void> {
        for (;;) {  // g++ 12 rule 1, docs/toolchain.md
            auto v = co_await rx.recv();
            if (!v) break;
            got.push_back(*v);
        }
        ended = true;
    }(rx, got, ended));
    {
        auto tx2 = tx;
        EXPECT_TRUE(tx.send(1));
        EXPECT_TRUE(tx2.send(2));
    }
    ASSERT_TRUE(run_until(io, [&] { return got.size() == 2; }));
    EXPECT_FALSE(ended);  // one sender is still alive
    tx.send(3);
    { auto gone = std::move(tx); }
    ASSERT_TRUE(run_until(io, [&] { return ended; }));
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
}

TEST(Channel, SendTellsWhenTheReceiverIsGone) {
    auto [tx, rx] = make_channel<std::string>();
    EXPECT_FALSE(tx.is_closed());
    { auto gone = std::move(rx); }
    EXPECT_TRUE(tx.is_closed());
    EXPECT_FALSE(tx.send("dropped"));
}

TEST(Channel, ManyProducerThreadsLoseNothing) {
    asio::io_context io;
    auto [tx, rx] = make_channel<int>();
    constexpr int per_thread = 2000;
    std::vector<std::thread> threads;
    // Each thread owns a copy of the sender, and the original is dropped below, so the channel
    // closes when the last thread finishes.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([tx = tx, t] {
            for (int i = 0; i < per_thread; ++i) tx.send(t * per_thread + i);
        });
    { auto gone = std::move(tx); }
    long long sum = 0;
    int count = 0;
    bool ended = false;
    spawn(io.get_executor(), [](Receiver<int>& rx, long long& sum, int& count, bool& ended) -> Task<void> {
        for (;;) {
            auto v = co_await rx.recv();
            if (!v) break;
            sum += *v;
            ++count;
        }
        ended = true;
    }(rx, sum, count, ended));
    for (auto& t : threads) t.join();
    ASSERT_TRUE(run_until(io, [&] { return ended; }));
    const long long n = 4LL * per_thread;
    EXPECT_EQ(count, n);
    // The values are 0 to 7999, each sent once, so the sum is 31996000. The count alone would miss
    // one value lost and another delivered twice.
    EXPECT_EQ(sum, n * (n - 1) / 2);
}

TEST(Channel, AbortReachesAPendingReceive) {
    asio::io_context io;
    auto [tx, rx] = make_channel<int>();
    auto handle = spawn(io.get_executor(), [](Receiver<int>& rx) -> Task<void> { co_await rx.recv(); }(rx));
    // This lets the receive park first, so that the abort meets a waiting coroutine and not one
    // yet to start.
    run_until(io, [] { return false; }, std::chrono::milliseconds(50));
    EXPECT_FALSE(handle.is_finished());
    handle.abort();
    ASSERT_TRUE(run_until(io, [&] { return handle.is_finished(); }));
    // The aborted wait left nothing behind: a later value is still there to take.
    EXPECT_TRUE(tx.send(7));
    EXPECT_EQ(rx.try_recv(), 7);
}

TEST(Channel, WaitReadyTakesNothingSoASelectCanAbandonIt) {
    asio::io_context io;
    auto [tx, rx] = make_channel<int>();
    bool ready = false;
    spawn(io.get_executor(), [](Receiver<int>& rx, bool& ready) -> Task<void> {
        co_await rx.wait_ready();
        ready = true;
    }(rx, ready));
    run_until(io, [] { return false; }, std::chrono::milliseconds(20));
    EXPECT_FALSE(ready);
    tx.send(5);
    ASSERT_TRUE(run_until(io, [&] { return ready; }));
    // The value is still in the queue after the wait has ended, so waiting did not consume it.
    EXPECT_EQ(rx.try_recv(), 5);
}
