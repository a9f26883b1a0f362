#pragma once
// The running keyed subscriptions of the network loop, kept in line with what the state wants.
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "rt/subscriptions/subscription.hpp"
#include "runtime/task.hpp"

namespace quorvane::rt {

//! Key → handle of the running task; at most one entry per key.
using RunningSubscriptions = std::unordered_map<std::string, runtime::TaskHandle>;

//! Stops what is no longer wanted and starts what is newly wanted, in list order. A running
//! key is never restarted (its new future is dropped unstarted); a wanted key whose task ended
//! starts again; of a key listed twice the first wins.
void reconcile_subscriptions(RunningSubscriptions& running, std::vector<Subscription> wanted,
                             const runtime::Executor& ex);

//! Cancels and removes every entry whose key is not wanted or whose task has ended.
void drop_unwanted_subscriptions(RunningSubscriptions& running, const std::set<std::string, std::less<>>& wanted);

}  // namespace quorvane::rt
