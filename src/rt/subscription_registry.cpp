#include "rt/subscription_registry.hpp"

namespace quorvane::rt {

void drop_unwanted_subscriptions(RunningSubscriptions& running, const std::set<std::string, std::less<>>& wanted) {
    std::erase_if(running, [&](const auto& entry) {
        const bool keep = wanted.contains(entry.first) && !entry.second.is_finished();
        if (!keep) entry.second.abort();
        return !keep;
    });
}

void reconcile_subscriptions(RunningSubscriptions& running, std::vector<Subscription> wanted,
                             const runtime::Executor& ex) {
    std::set<std::string, std::less<>> keys;
    for (const auto& s : wanted) keys.insert(s.key);
    drop_unwanted_subscriptions(running, keys);
    for (auto& s : wanted) {
        if (running.contains(s.key)) continue;
        running.emplace(s.key, runtime::spawn(ex, std::move(s.future)));
    }
}

}  // namespace quorvane::rt
