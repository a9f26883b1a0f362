#pragma once
// Rounds of tasks started at once on the runtime's workers, every second one aborted at a moment
// of its own, as closed lists abort the tasks that load them.
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "runtime/task.hpp"

namespace quorvane::testing {

//! `rounds` rounds of `tasks` tasks made by `make()`, spawned on `ex` at once; every second one
//! is aborted at a random moment within `spread` of the round's start. Whether every task of every
//! round ended within a minute of its round's start.
template <class Make>
bool aborted_rounds(const runtime::Executor& ex, int rounds, int tasks, std::chrono::microseconds spread, Make make) {
    std::mt19937 random(static_cast<unsigned>(rounds * tasks));
    std::uniform_int_distribution<long> at(0, spread.count());
    for (int round = 0; round < rounds; ++round) {
        std::vector<runtime::TaskHandle> started;
        for (int n = 0; n < tasks; ++n) started.push_back(runtime::spawn(ex, make()));
        for (int n = 0; n < tasks; n += 2) {
            std::this_thread::sleep_for(std::chrono::microseconds(at(random)));
            started[n].abort();
        }
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        const auto all_ended = [&] {
            for (const auto& t : started)
                if (!t.is_finished()) return false;
            return true;
        };
        while (!all_ended() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!all_ended()) return false;
    }
    return true;
}

}  // namespace quorvane::testing
