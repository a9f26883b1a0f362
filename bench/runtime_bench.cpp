/*
 * Times two hand-overs on a single thread: a channel value sent and taken straight back, and a
 * broadcast message sent once and then taken by eight receivers.
 */
#include <benchmark/benchmark.h>

#include "runtime/broadcast.hpp"
#include "runtime/channel.hpp"

using namespace quorvane::runtime;

static void channel_send_and_take(benchmark::State& state) {
    auto [tx, rx] = make_channel<int>();
    for (auto _ : state) {
        tx.send(1);
        benchmark::DoNotOptimize(rx.try_recv());
    }
}
BENCHMARK(channel_send_and_take);

static void broadcast_to_eight_receivers(benchmark::State& state) {
    Broadcast<std::string> bus;
    std::vector<BroadcastReceiver<std::string>> rxs;
    for (int i = 0; i < 8; ++i) rxs.push_back(bus.subscribe());
    for (auto _ : state) {
        bus.send("{\"type\":\"presence\"}");
        // Each receiver polls once per send, so messages don't pile up between passes.
        for (auto& rx : rxs) benchmark::DoNotOptimize(rx.try_recv());
    }
}
BENCHMARK(broadcast_to_eight_receivers);
