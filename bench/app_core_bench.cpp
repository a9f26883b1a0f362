// The application core's own costs: building the state at start, one reducer step, and one
// round trip through the real network loop (message in, snapshot out). Each prints its ratio
// to the goal it must stay far below: a reducer step under 50 µs, start-up reads well inside
// one 60 Hz frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>

#include "app/app_loop.hpp"
#include "platform/data_dir.hpp"
#include "app/app_loop.hpp"
#include "app/network_thread.hpp"
#include "crypto/stores/local_settings.hpp"
#include "state/app_state.hpp"
#include "state/update/reduce.hpp"
#include "util/private_home.hpp"

namespace q = quorvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double step_goal_seconds = 50e-6;
constexpr double frame_seconds = 1.0 / 60;

void report(benchmark::State& state, Clock::duration total, double goal_seconds) {
    const double per_iteration = std::chrono::duration<double>(total).count() / static_cast<double>(state.iterations());
    state.counters["ratio_to_goal"] = per_iteration / goal_seconds;
}

class CountingObserver : public q::app::LoopObserver {
public:
    void window_command(std::uint8_t) override {}
    void publish_snapshot(const q::AppState&) override { snapshots.fetch_add(1, std::memory_order_release); }
    std::atomic<std::uint64_t> snapshots{0};
};

}  // namespace

static void app_state_new(benchmark::State& state) {
    const PrivateHome home;  // a private home, never the user's own files
    q::crypto::PersistedSettings stored;
    stored.ui_scale = 1.2f;
    stored.voice_gains = {{"*", 1.0f}, {"u1", 0.5f}};
    const auto dir = q::platform::app_data_folder();
    q::crypto::save_settings(dir, stored);
    q::crypto::save_panel_prefs(dir, 300, 240);
    q::crypto::save_session_file(dir, "a-saved-session-token");  // read by a job, not here
    Clock::duration total{};
    for (auto _ : state) {
        const auto start = Clock::now();
        auto created = q::AppState::create("http://127.0.0.1:9", q::app::read_start_files(dir));
        total += Clock::now() - start;
        benchmark::DoNotOptimize(created);
    }
    report(state, total, frame_seconds);
}
BENCHMARK(app_state_new)->Unit(benchmark::kMicrosecond);

static void reducer_step(benchmark::State& state) {
    const PrivateHome home;  // a private home, never the user's own files
    auto [s, first] = q::AppState::create("http://127.0.0.1:9");
    Clock::duration total{};
    for (auto _ : state) {
        const auto start = Clock::now();
        auto effect = q::update::reduce(s, q::WindowMsg{q::msg::MembersPanelAnimationTick{}});
        total += Clock::now() - start;
        benchmark::DoNotOptimize(effect);
    }
    report(state, total, step_goal_seconds);
}
BENCHMARK(reducer_step);

static void loop_round_trip(benchmark::State& state) {
    const PrivateHome home;  // a private home, never the user's own files
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    CountingObserver observer;
    q::app::NetworkThread thread("http://127.0.0.1:9", q::app::read_start_files(home.data_dir()), std::move(rx), tx, observer, 2);
    while (observer.snapshots.load(std::memory_order_acquire) < 3) {  // start-up, the connect result, the saved sign-in
    }
    Clock::duration total{};
    for (auto _ : state) {
        const auto seen = observer.snapshots.load(std::memory_order_acquire);
        const auto start = Clock::now();
        tx.send(q::WindowMsg{q::msg::MovePanelResize{1}});  // changes nothing, always publishes
        while (observer.snapshots.load(std::memory_order_acquire) == seen) {
        }
        total += Clock::now() - start;
    }
    report(state, total, step_goal_seconds);
}
BENCHMARK(loop_round_trip)->Unit(benchmark::kMicrosecond)->UseRealTime();
