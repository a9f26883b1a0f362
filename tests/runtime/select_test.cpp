#include "runtime/select.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <boost/asio/multiple_exceptions.hpp>

#include "runtime/channel.hpp"
#include "runtime/run_until.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"
#include "runtime/timer.hpp"

using namespace quorvane::runtime;
using namespace quorvane::runtime::awaitable_operators;
using namespace std::chrono_literals;

namespace {

// Sleeps `d`, then counts itself as having passed its wait and gives `value`.
Task<int> after(Clock::duration d, int value, std::atomic<int>& passed) {
    co_await sleep_for(d);
    ++passed;
    co_return value;
}

Task<void> fail_after(Clock::duration d, std::string why) {
    co_await sleep_for(d);
    throw std::runtime_error(why);
}

}  // namespace

TEST(Select, TheFirstToFinishWinsAndTheOthersAreCancelled) {
    struct Case {
        const char* name;
        std::array<Clock::duration, 3> waits;
        std::size_t winner;
    };
    const Case cases[] = {
        {"first", {1ms, 1h, 1h}, 0},
        {"middle", {1h, 1ms, 1h}, 1},
        {"last", {1h, 1h, 1ms}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asio::io_context io;
        std::atomic<int> passed{0};
        std::optional<std::variant<int, std::monostate, int>> won;
        auto h = spawn(io.get_executor(), [](const Case& c, std::atomic<int>& passed, auto& won) -> Task<void> {
            auto void_branch = [](Clock::duration d, std::atomic<int>& passed) -> Task<void> {
                co_await sleep_for(d);
                ++passed;
            };
            auto racing =
                on_strand(after(c.waits[0], 10, passed) || void_branch(c.waits[1], passed) || after(c.waits[2], 12, passed));
            won = co_await std::move(racing);
        }(c, passed, won));
        ASSERT_TRUE(run_until(io, [&] { return h.is_finished(); }));
        ASSERT_TRUE(won);
        EXPECT_EQ(won->index(), c.winner);
        if (c.winner == 0) {
            EXPECT_EQ(std::get<0>(*won), 10);
        } else if (c.winner == 2) {
            EXPECT_EQ(std::get<2>(*won), 12);
        }
        EXPECT_EQ(passed.load(), 1) << "a cancelled branch went past its wait";
    }
}

// What an aborted task reports, and what a caller that catches looks into.
TEST(Select, AFailedBranchDoesNotWinAndWhenAllFailTheFirstFailureComesBack) {
    asio::io_context io;
    std::atomic<int> passed{0};
    std::optional<std::size_t> won;
    std::string failure;
    auto h = spawn(io.get_executor(), [](std::atomic<int>& passed, auto& won, std::string& failure) -> Task<void> {
        auto racing = on_strand(fail_after(1ms, "early") || after(20ms, 7, passed));
        auto r = co_await std::move(racing);
        won = r.index();
        try {
            auto failing = on_strand(fail_after(30ms, "second") || fail_after(1ms, "first"));
            co_await std::move(failing);
        } catch (const asio::multiple_exceptions& all) {
            try {
                std::rethrow_exception(all.first_exception());
            } catch (const std::runtime_error& e) {
                failure = e.what();
            }
        }
    }(passed, won, failure));
    ASSERT_TRUE(run_until(io, [&] { return h.is_finished(); }));
    EXPECT_EQ(won, 1u);
    EXPECT_EQ(passed.load(), 1);
    EXPECT_EQ(failure, "first");
}

TEST(Select, AbortingTheCallerCancelsEveryBranch) {
    asio::io_context io;
    std::atomic<int> passed{0};
    bool returned = false;
    auto h = spawn(io.get_executor(), [](std::atomic<int>& passed, bool& returned) -> Task<void> {
        auto racing = on_strand(after(1h, 0, passed) || after(1h, 1, passed));
        co_await std::move(racing);
        returned = true;
    }(passed, returned));
    run_until(io, [] { return false; }, 30ms);
    h.abort();
    ASSERT_TRUE(run_until(io, [&] { return h.is_finished(); }, 2s));
    EXPECT_EQ(passed.load(), 0);
    EXPECT_FALSE(returned);
}

// The branches run on the caller's strand and may share its data without a lock. A ready channel
// wins against a tick, and what the loser would have taken stays.
TEST(Select, BranchesOnlyWaitSoTheLoserTakesNothing) {
    asio::io_context io;
    auto [tx, rx] = make_channel<int>();
    std::optional<std::size_t> won;
    std::optional<int> left;
    tx.send(5);
    auto h = spawn(io.get_executor(), [](Receiver<int>& rx, auto& won, auto& left) -> Task<void> {
        auto racing = on_strand(rx.wait_ready() || sleep_for(1h));
        auto r = co_await std::move(racing);
        won = r.index();
        left = rx.try_recv();
    }(rx, won, left));
    ASSERT_TRUE(run_until(io, [&] { return h.is_finished(); }));
    EXPECT_EQ(won, 0u);
    EXPECT_EQ(left, 5);
}

// The branches run on the caller's strand when it has one, so they share its data as its own
// code does; a caller straight on an executor that is no strand gets a strand for them.
TEST(Select, TheBranchesRunOnTheCallersStrandOrOnANewOne) {
    struct Case {
        const char* name;
        bool spawned;
    };
    for (const Case c : {Case{"spawned task", true}, Case{"straight on the context", false}}) {
        SCOPED_TRACE(c.name);
        asio::io_context io;
        std::optional<bool> caller_is_strand, branch_is_strand, same;
        auto check = [](auto& caller_is_strand, auto& branch_is_strand, auto& same) -> Task<void> {
            const Executor caller = co_await asio::this_coro::executor;
            auto where = []() -> Task<Executor> { co_return co_await asio::this_coro::executor; };
            auto racing = on_strand(where() || sleep_for(1h));
            auto r = co_await std::move(racing);
            const Executor branch = std::get<0>(r);
            caller_is_strand = is_strand(caller);
            branch_is_strand = is_strand(branch);
            same = branch == caller;
        };
        bool ended = false;
        if (c.spawned) {
            auto h = spawn(io.get_executor(), check(caller_is_strand, branch_is_strand, same));
            ASSERT_TRUE(run_until(io, [&] { return h.is_finished(); }));
        } else {
            asio::co_spawn(io, check(caller_is_strand, branch_is_strand, same), [&](std::exception_ptr) { ended = true; });
            ASSERT_TRUE(run_until(io, [&] { return ended; }));
        }
        ASSERT_TRUE(branch_is_strand);
        EXPECT_EQ(*caller_is_strand, c.spawned);
        EXPECT_TRUE(*branch_is_strand);
        EXPECT_EQ(*same, c.spawned);
    }
}

// A select still waiting when its context goes is freed with its branches, and with them the
// caller's frame.
TEST(Select, ASelectLeftWaitingAtShutdownFreesItsCaller) {
    std::weak_ptr<int> frame_alive;
    {
        asio::io_context io;
        auto held = std::make_shared<int>(0);
        frame_alive = held;
        std::atomic<int> passed{0};
        spawn(io.get_executor(), [](std::shared_ptr<int> held, std::atomic<int>& passed) -> Task<void> {
            const auto kept = std::move(held);
            auto racing = on_strand(after(1h, 0, passed) || after(1h, 1, passed));
            co_await std::move(racing);
        }(std::move(held), passed));
        run_until(io, [] { return false; }, 20ms);
        EXPECT_FALSE(frame_alive.expired());
    }
    EXPECT_TRUE(frame_alive.expired());
}

// Many selects at once on the multi-threaded runtime, their branches ending at the same moment on
// different threads while the callers are aborted at moments of their own: in spawned tasks (on
// the task's strand), and straight on the workers (on a strand `on_strand` makes). Without a
// strand the same selects reach freed memory.
TEST(Select, ManySelectsAtOnceOnManyWorkersSomeAborted) {
    Runtime workers(6);
    std::atomic<int> ended{0}, won{0}, passed{0};
    constexpr int rounds = 20, races = 64;
    std::mt19937 random(7);
    for (int round = 0; round < rounds; ++round) {
        const auto due = Clock::now() + 2ms;
        std::vector<TaskHandle> tasks;
        auto race = [](Clock::time_point due, std::atomic<int>& won, std::atomic<int>& passed) -> Task<void> {
            auto at = [](Clock::time_point t, std::atomic<int>& passed) -> Task<void> {
                co_await sleep_until(t);
                ++passed;
            };
            auto racing = on_strand(at(due, passed) || at(due, passed) || sleep_until(due + 1ms));
            auto r = co_await std::move(racing);
            if (r.index() < 2) ++won;
        };
        for (int n = 0; n < races; ++n) {
            if (n % 2 == 0) {
                tasks.push_back(spawn(workers.executor(), race(due, won, passed)));
            } else {
                asio::co_spawn(workers.executor(), race(due, won, passed),
                               [&ended](std::exception_ptr) { ++ended; });
            }
        }
        for (std::size_t n = 0; n < tasks.size(); n += 2) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            tasks[n].abort();
        }
        const auto give_up = Clock::now() + 30s;
        auto all_ended = [&] {
            for (const auto& t : tasks)
                if (!t.is_finished()) return false;
            return ended.load() == (round + 1) * races / 2;
        };
        while (!all_ended() && Clock::now() < give_up) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(all_ended()) << "round " << round;
    }
    // Every select nobody aborted was won by a branch that came due.
    EXPECT_GE(won.load(), rounds * races * 3 / 4);
    workers.shutdown();
}
