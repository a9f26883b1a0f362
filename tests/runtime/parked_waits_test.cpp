#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

#include "runtime/bounded_channel.hpp"
#include "runtime/broadcast.hpp"
#include "runtime/channel.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"
#include "runtime/watch.hpp"

using namespace quorvane::runtime;

namespace {

// Lives in a waiting coroutine's frame; the test keeps a weak_ptr to see the frame go.
using FrameToken = std::shared_ptr<int>;

// Each waiter says so just before it parks. The park follows within the same run of its
// coroutine, and a stopping runtime lets a running handler finish, so once every waiter has said
// so, stopping the runtime leaves all of them parked.
Task<void> wait_on_channel(Receiver<int> rx, FrameToken, std::promise<void>& parking) {
    parking.set_value();
    auto v = co_await rx.recv();
    (void)v;
}

Task<void> wait_on_watch(WatchReceiver<int> rx, FrameToken, std::promise<void>& parking) {
    parking.set_value();
    const bool changed = co_await rx.changed();
    (void)changed;
}

Task<void> wait_on_broadcast(BroadcastReceiver<int> rx, FrameToken, std::promise<void>& parking) {
    parking.set_value();
    auto r = co_await rx.recv();
    (void)r;
}

Task<void> wait_for_room(BoundedSender<int> tx, FrameToken, std::promise<void>& parking) {
    const bool first = co_await tx.send(1);  // fills the only place
    (void)first;
    parking.set_value();
    const bool second = co_await tx.send(2);
    (void)second;
}

}  // namespace

TEST(ParkedWaits, CoroutinesParkedWhenTheRuntimeStopsAreFreedAndLaterWakesAreHarmless) {
    auto [tx, rx] = make_channel<int>();
    Watch<int> watch(0);
    Broadcast<int> broadcast(4);
    auto [bounded_tx, bounded_rx] = make_bounded_channel<int>(1);
    std::vector<std::weak_ptr<int>> frames;
    {
        Runtime rt(2, 1);
        std::vector<std::promise<void>> parking(4);
        auto token = [&] {
            auto t = std::make_shared<int>(0);
            frames.push_back(t);
            return t;
        };
        spawn(rt.executor(), wait_on_channel(std::move(rx), token(), parking[0]));
        spawn(rt.executor(), wait_on_watch(watch.subscribe(), token(), parking[1]));
        spawn(rt.executor(), wait_on_broadcast(broadcast.subscribe(), token(), parking[2]));
        spawn(rt.executor(), wait_for_room(std::move(bounded_tx), token(), parking[3]));
        for (auto& p : parking) p.get_future().wait();
    }
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(frames[i].expired()) << "waiter " << i;

    // The owners outlive the runtime; waking what was parked there must not touch the freed frames.
    EXPECT_FALSE(tx.send(1));  // the receiver went with its frame
    watch.set(1);
    watch.close();
    EXPECT_EQ(broadcast.send(1), 0u);
    { auto gone = std::move(bounded_rx); }  // wakes the parked sender's entry
}
