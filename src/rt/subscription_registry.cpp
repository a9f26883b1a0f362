#include "rt/subscription_registry.hpp"

#include <algorithm>

namespace quorvane::rt {

namespace {

// A finished task's key waits before it starts again; a key that left the set is forgotten.
void pace_restarts(const RunningSubscriptions& running, const std::set<std::string, std::less<>>& wanted,
                   RestartMemory& memory, runtime::Clock::time_point now) {
    std::erase_if(memory.entries, [&](const auto& e) { return !wanted.contains(e.first); });
    for (const auto& [key, handle] : running) {
        if (!wanted.contains(key) || !handle.is_finished()) continue;
        auto& e = memory.entries[key];
        const auto& p = memory.pacing;
        e.delay = now - e.started >= p.settled || e.delay == runtime::Clock::duration{} ? p.first
                                                                                        : std::min(e.delay * 2, p.max);
        e.not_before = now + e.delay;
    }
}

}  // namespace

void drop_unwanted_subscriptions(RunningSubscriptions& running, const std::set<std::string, std::less<>>& wanted) {
    std::erase_if(running, [&](const auto& entry) {
        const bool keep = wanted.contains(entry.first) && !entry.second.is_finished();
        if (!keep) entry.second.abort();
        return !keep;
    });
}

void reconcile_subscriptions(RunningSubscriptions& running, std::vector<Subscription> wanted,
                             const runtime::Executor& ex, RestartMemory& memory, runtime::Clock::time_point now) {
    std::set<std::string, std::less<>> keys;
    for (const auto& s : wanted) keys.insert(s.key);
    pace_restarts(running, keys, memory, now);
    drop_unwanted_subscriptions(running, keys);
    for (auto& s : wanted) {
        if (running.contains(s.key)) continue;
        auto& e = memory.entries[s.key];
        if (now < e.not_before) continue;
        e.started = now;
        running.emplace(s.key, runtime::spawn(ex, std::move(s.future)));
    }
}

}  // namespace quorvane::rt
