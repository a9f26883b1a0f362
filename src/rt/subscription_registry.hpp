#pragma once
// The running keyed subscriptions of the network loop, kept in line with what the state wants.
#include <chrono>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "rt/subscriptions/subscription.hpp"
#include "runtime/task.hpp"
#include "runtime/timer.hpp"

namespace quorvane::rt {

//! Key → handle of the running task; at most one entry per key.
using RunningSubscriptions = std::unordered_map<std::string, runtime::TaskHandle>;

//! How soon a wanted key whose task ended may start again. Reconciling runs after every message
//! (panel animation ticks included), so a task that keeps failing at once would otherwise be
//! restarted in a tight loop.
struct RestartPacing {
    runtime::Clock::duration first = std::chrono::seconds(1);
    runtime::Clock::duration max = std::chrono::seconds(60);
    //! A task that ran at least this long ended normally: its next wait starts again at `first`.
    runtime::Clock::duration settled = std::chrono::seconds(60);
};

//! What the registry remembers of each wanted key between steps.
struct RestartMemory {
    struct Entry {
        runtime::Clock::time_point started{};
        runtime::Clock::duration delay{};           // the last wait applied
        runtime::Clock::time_point not_before{};    // no start before this
    };
    std::unordered_map<std::string, Entry> entries;
    RestartPacing pacing;
};

//! Stops what is no longer wanted and starts what is newly wanted, in list order. A running
//! key is never restarted (its new future is dropped unstarted); a wanted key whose task ended
//! starts again once its wait is over (1 s, doubling up to 60 s while it keeps ending early);
//! of a key listed twice the first wins.
void reconcile_subscriptions(RunningSubscriptions& running, std::vector<Subscription> wanted,
                             const runtime::Executor& ex, RestartMemory& memory,
                             runtime::Clock::time_point now = runtime::Clock::now());

//! Cancels and removes every entry whose key is not wanted or whose task has ended.
void drop_unwanted_subscriptions(RunningSubscriptions& running, const std::set<std::string, std::less<>>& wanted);

}  // namespace quorvane::rt
