#include "rt/subscription_registry.hpp"

#include "runtime/runtime.hpp"
#include "runtime/timer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace q = quorvane;
namespace rt = quorvane::rt;

namespace {

// Counts starts and ends per key; a future runs until aborted, or ends at once when asked.
struct Probe {
    std::mutex m;
    std::map<std::string, int> started, ended;

    q::runtime::Task<void> future(std::string key, bool end_at_once) {
        {
            std::lock_guard lock(m);
            ++started[key];
        }
        struct Ended {
            Probe* p;
            std::string key;
            ~Ended() {
                std::lock_guard lock(p->m);
                ++p->ended[key];
            }
        } on_end{this, key};
        if (!end_at_once) co_await q::runtime::sleep_for(std::chrono::hours(1));
    }
    int count(std::map<std::string, int>& which, const std::string& key) {
        std::lock_guard lock(m);
        return which[key];
    }
};

bool registry_eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

TEST(Subscriptions, KeepRunningKeysStopDroppedOnesRestartEndedOnes) {
    q::runtime::Runtime runtime(2);
    Probe p;
    rt::RunningSubscriptions running;
    rt::RestartMemory memory;
    memory.pacing.first = memory.pacing.max = std::chrono::seconds(0);
    auto want = [&](std::initializer_list<std::pair<const char*, bool>> keys) {
        std::vector<rt::Subscription> list;
        for (auto [k, end_at_once] : keys) list.push_back({k, p.future(k, end_at_once)});
        rt::reconcile_subscriptions(running, std::move(list), runtime.executor(), memory);
    };

    want({{"messages:c1", false}, {"tick", false}, {"tick", false}, {"once", true}});
    // Each task starts on the runtime's own threads: wait until every one has.
    ASSERT_TRUE(registry_eventually([&] {
        return p.count(p.started, "messages:c1") == 1 && p.count(p.started, "tick") >= 1 && p.count(p.ended, "once") == 1;
    }));
    EXPECT_EQ(p.count(p.started, "tick"), 1);  // a key listed twice starts once
    ASSERT_TRUE(registry_eventually([&] { return running.at("once").is_finished(); }));

    // Same keys again: the running ones are left alone and their new futures never start;
    // the one that ended starts again.
    want({{"messages:c1", false}, {"tick", false}, {"once", false}});
    ASSERT_TRUE(registry_eventually([&] { return p.count(p.started, "once") == 2; }));
    EXPECT_EQ(p.count(p.started, "messages:c1"), 1);
    EXPECT_EQ(p.count(p.started, "tick"), 1);

    // A key that leaves the list is cancelled at that step.
    want({{"tick", false}});
    ASSERT_TRUE(registry_eventually([&] { return p.count(p.ended, "messages:c1") == 1 && p.count(p.ended, "once") == 2; }));
    EXPECT_EQ(running.size(), 1u);
    want({});
    ASSERT_TRUE(registry_eventually([&] { return p.count(p.ended, "tick") == 1; }));
    EXPECT_TRUE(running.empty());
}

// A key whose task keeps ending at once waits 1 s, 2 s, 4 s ... up to 60 s before it starts again;
// a task that ran a while starts the count afresh. Time is handed in, so nothing sleeps.
TEST(Subscriptions, EndedKeysRestartOnlyAfterADoublingWait) {
    using namespace std::chrono_literals;
    q::runtime::Runtime runtime(2);
    Probe p;
    rt::RunningSubscriptions running;
    rt::RestartMemory memory;  // the pacing the client ships
    auto t = q::runtime::Clock::now();
    auto want = [&](bool end_at_once) {
        std::vector<rt::Subscription> list;
        list.push_back({"failing", p.future("failing", end_at_once)});
        rt::reconcile_subscriptions(running, std::move(list), runtime.executor(), memory, t);
    };
    auto wait_ended = [&](int n) {
        ASSERT_TRUE(registry_eventually([&] { return p.count(p.ended, "failing") == n && running.at("failing").is_finished(); }));
    };

    want(true);
    wait_ended(1);
    int starts = 1;
    for (auto wait : {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s}) {
        want(true);  // sees the end: the wait begins
        t += wait - 1ms;
        want(true);
        EXPECT_EQ(p.count(p.started, "failing"), starts) << wait.count();
        t += 1ms;
        want(true);
        ++starts;
        ASSERT_TRUE(registry_eventually([&] { return p.count(p.started, "failing") == starts; })) << wait.count();
        wait_ended(starts);
    }
    // Ran for a minute before ending: the next wait is 1 s again.
    t += 60s;
    want(true);
    t += 1s;
    want(true);
    ASSERT_TRUE(registry_eventually([&] { return p.count(p.started, "failing") == starts + 1; }));
}
