/*
 * Checks a broadcast bus whose receivers each read at their own pace: what a late reader loses,
 * what happens to values without readers, and how a waiting reader learns of the end. The first
 * two tests poll with try_recv, while the last parks a coroutine on an io_context that moves only
 * inside run_until.
 */
#include "runtime/broadcast.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/run_until.hpp"
#include "runtime/task.hpp"

using namespace quorvane::runtime;

namespace {
std::vector<int> drain(BroadcastReceiver<int>& rx) {
    std::vector<int> out;
    // The loop ends on an empty queue, but also on a lag or closed notice, which is taken and not
    // reported.
    while (auto r = rx.try_recv()) {
        if (auto* v = std::get_if<int>(&*r)) out.push_back(*v);
        else break;
    }
    return out;
}
}  // namespace

TEST(Broadcast, ASlowReceiverLearnsHowManyItLostAndOthersAreUnaffected) {
    Broadcast<int> bus(256);
    auto slow = bus.subscribe();
    auto fast = bus.subscribe();
    std::vector<int> fast_got;
    for (int i = 0; i < 300; ++i) {
        bus.send(i);
        auto more = drain(fast);
        fast_got.insert(fast_got.end(), more.begin(), more.end());
    }
    EXPECT_EQ(fast_got.size(), 300u);

    auto first = slow.try_recv();
    ASSERT_TRUE(first);
    // 300 values went through 256 places, so the oldest 44, 0 to 43, are lost and reading resumes
    // at 44.
    EXPECT_EQ(std::get<Lagged>(*first).missed, 44u);
    auto rest = drain(slow);
    ASSERT_EQ(rest.size(), 256u);
    EXPECT_EQ(rest.front(), 44);
    EXPECT_EQ(rest.back(), 299);
}

TEST(Broadcast, ValuesPublishedWithoutReceiversAreDropped) {
    Broadcast<int> bus;
    EXPECT_EQ(bus.send(1), 0u);
    auto rx = bus.subscribe();
    EXPECT_EQ(bus.send(2), 1u);
    EXPECT_EQ(drain(rx), std::vector<int>{2});
}

TEST(Broadcast, WaitingReceiversWakeAndSeeClosedAtTheEnd) {
    asio::io_context io;
    std::vector<int> got;
    bool closed = false;
    auto bus = std::make_unique<Broadcast<int>>();
    auto rx = bus->subscribe();
    spawn(io.get_executor(), [](BroadcastReceiver<int>& rx, std::vector<int>& got, bool& closed) -> Task<void> {
        for (;;) {
            auto r = co_await rx.recv();
            if (std::holds_alternative<Closed>(r)) break;
            got.push_back(std::get<int>(r));
        }
        closed = true;
    }(rx, got, closed));
    // The condition is never true, so this just gives the receiver 20 ms to park before the first
    // send.
    run_until(io, [] { return false; }, std::chrono::milliseconds(20));
    bus->send(1);
    bus->send(2);
    ASSERT_TRUE(run_until(io, [&] { return got.size() == 2; }));
    bus.reset();
    ASSERT_TRUE(run_until(io, [&] { return closed; }));
    EXPECT_EQ(got, (std::vector<int>{1, 2}));
}
