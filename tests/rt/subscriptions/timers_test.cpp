/*
 * Runs the app's timers against real channels and a real clock, and checks when their messages
 * arrive and of which kind they are. arrivals() starts a timer on a runtime of its own, notes the
 * time of each message and aborts the timer once it has enough. The tests that need two timers on
 * one channel, or a channel already closed, spawn the timers themselves. Periods are checked as
 * lower bounds, since a busy machine can delay a message but not bring it forward.
 */
#include "rt/subscriptions/timers.hpp"

#include "runtime/channel.hpp"
#include "runtime/runtime.hpp"

#include <boost/asio/detached.hpp>
#include "runtime/task.hpp"

#include <gtest/gtest.h>

#include <future>

namespace q = quorvane;
namespace msg = quorvane::msg;
using Clock = std::chrono::steady_clock;

namespace {

// Times at which the first `n` messages arrived, measured from the timer's start.
std::vector<Clock::duration> arrivals(q::runtime::Task<void> timer, q::runtime::Receiver<q::StateMsg>& rx, int n,
                                      q::StateMsg* first = nullptr) {
    q::runtime::Runtime rt(2);
    // The clock is read before the timer is spawned. Read afterwards, it could make a correct
    // first wait look shorter than its period.
    const auto start = Clock::now();
    auto handle = q::runtime::spawn(rt.executor(), std::move(timer));
    std::promise<std::vector<Clock::duration>> done;
    // The coroutine works on this function's locals by reference. They stay valid because f.get()
    // below does not return before the promise is set.
    q::runtime::asio::co_spawn(
        rt.executor(),
        [&]() -> q::runtime::Task<void> {
            std::vector<Clock::duration> at;
            for (int i = 0; i < n; ++i) {
                auto m = co_await rx.recv();
                // A closed channel ends the count early, and the caller sees it as too few
                // arrivals.
                if (!m) break;
                if (i == 0 && first != nullptr) *first = std::move(*m);
                at.push_back(Clock::now() - start);
            }
            done.set_value(std::move(at));
        },
        q::runtime::asio::detached);
    auto f = done.get_future();
    EXPECT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The timer goes on repeating by itself, so it is stopped once the arrivals are in.
    handle.abort();
    return f.get();
}

}  // namespace

TEST(Timers, ShippedPeriods) {
    EXPECT_EQ(q::app::tick_period, std::chrono::seconds(5));
    EXPECT_EQ(q::app::members_panel_period, std::chrono::milliseconds(16));
    EXPECT_EQ(q::app::update_check_period, std::chrono::minutes(30));
}

TEST(Timers, UpdateCheckTimerSendsFirstAfterOnePeriod) {
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    const auto period = std::chrono::milliseconds(150);
    // Starting with another kind of message makes the std::get below throw if no message was ever
    // stored here.
    q::StateMsg first = q::LinksMsg{};
    const auto at = arrivals(q::app::update_check_timer(tx, period), rx, 2, &first);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_GE(at[0], period);
    // The second message is measured from the start too, so its bound is two periods: 300 ms for a
    // period of 150.
    EXPECT_GE(at[1], 2 * period);
    EXPECT_TRUE(std::holds_alternative<msg::CheckForUpdates>(std::get<q::WindowMsg>(first)));
}

TEST(Timers, ShippedUpdateCheckTimerSendsNothingAtTheStart) {
    // The shipped timer and a fast one share a channel: the fast one's messages come, the
    // update check does not (its first is half an hour away).
    q::runtime::Runtime rt(2);
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    auto update_check = q::runtime::spawn(rt.executor(), q::app::update_check_timer(tx));
    auto fast = q::runtime::spawn(rt.executor(), q::app::members_panel_timer(tx));
    std::promise<std::vector<q::StateMsg>> done;
    q::runtime::asio::co_spawn(
        rt.executor(),
        [&]() -> q::runtime::Task<void> {
            std::vector<q::StateMsg> got;
            // With a period of 16 ms the fast timer needs about 64 ms for five messages: one at
            // once and four after a wait each.
            for (int i = 0; i < 5; ++i) {
                auto m = co_await rx.recv();
                if (!m) break;
                got.push_back(std::move(*m));
            }
            done.set_value(std::move(got));
        },
        q::runtime::asio::detached);
    auto f = done.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    update_check.abort();
    fast.abort();
    const auto got = f.get();
    ASSERT_EQ(got.size(), 5u);
    for (const auto& m : got)
        EXPECT_TRUE(std::holds_alternative<msg::MembersPanelAnimationTick>(std::get<q::WindowMsg>(m)));
}

TEST(Timers, TickAndPanelTimersSendAtOnceThenEveryPeriod) {
    {
        auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
        q::StateMsg first = q::LinksMsg{};
        const auto at = arrivals(q::app::tick_timer(tx), rx, 1, &first);
        ASSERT_EQ(at.size(), 1u);
        // The tick's period is 5 seconds, so a message within 2 seconds cannot have waited for
        // one.
        EXPECT_LT(at[0], std::chrono::seconds(2));
        EXPECT_TRUE(std::holds_alternative<msg::Tick>(std::get<q::WindowMsg>(first)));
    }
    {
        auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
        q::StateMsg first = q::LinksMsg{};
        const auto at = arrivals(q::app::members_panel_timer(tx), rx, 4, &first);
        ASSERT_EQ(at.size(), 4u);
        // The first message comes without a wait, so the fourth has three periods behind it, at
        // least 48 ms.
        EXPECT_GE(at[3], 3 * std::chrono::milliseconds(16));
        EXPECT_TRUE(std::holds_alternative<msg::MembersPanelAnimationTick>(std::get<q::WindowMsg>(first)));
    }
}

TEST(Timers, SkippingTheFirstTickWaitsOnePeriod) {
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    const auto period = std::chrono::milliseconds(150);
    // The last argument is what leaves out the immediate message; the message sent is the same
    // Tick as above.
    const auto at = arrivals(q::app::timer(tx, period, q::WindowMsg{msg::Tick{}}, true), rx, 2);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_GE(at[0], period);
    EXPECT_GE(at[1], 2 * period);
}

TEST(Timers, EndWhenTheChannelCloses) {
    q::runtime::Runtime rt(1);
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    { auto gone = std::move(rx); }
    // The receiver is already gone when the timer starts, so the timer has to notice this from its
    // sender. The panel timer suits this with its short period.
    auto handle = q::runtime::spawn(rt.executor(), q::app::members_panel_timer(tx));
    // The deadline turns a timer that never ends into a failed check instead of a hanging test.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!handle.is_finished() && Clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(handle.is_finished());
}
