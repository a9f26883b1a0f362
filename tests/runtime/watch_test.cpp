/*
 * Checks a cell that tells its receivers of each replacement by counting versions, not by
 * comparing values. A receiver keeps what it has seen: `changed()` gives true for something newer
 * and false once the cell is closed. Waiters run only inside `run_until`, so each test picks
 * whether a `set` comes before or during the wait.
 */
#include "runtime/watch.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/run_until.hpp"
#include "runtime/task.hpp"

using namespace quorvane::runtime;
using Token = std::optional<std::string>;

TEST(Watch, EveryReplacementWakesWatchersEvenWithAnEqualValue) {
    asio::io_context io;
    Watch<Token> cell;
    auto rx = cell.subscribe();
    int wakes = 0;
    spawn(io.get_executor(), [](WatchReceiver<Token>& rx, int& wakes) -> Task<void> {
        for (;;) {  // g++ 12 rule 1, docs/toolchain.md
            const bool changed = co_await rx.changed();
            if (!changed) break;
            ++wakes;
        }
    }(rx, wakes));
    cell.set("abc");
    ASSERT_TRUE(run_until(io, [&] { return wakes == 1; }));
    // Sent only after the first wake was counted, so the second wake can come from this equal
    // value alone.
    cell.set("abc");
    ASSERT_TRUE(run_until(io, [&] { return wakes == 2; }));
    EXPECT_EQ(cell.get(), "abc");
    EXPECT_EQ(cell.version(), 2u);
}

TEST(Watch, ReceiverCountsTheCurrentValueAsSeenAndCloseEndsWaits) {
    asio::io_context io;
    Watch<int> cell(5);
    cell.set(6);
    // Subscribed after `set(6)`, so the receiver starts level with that version and has nothing to
    // report.
    auto rx = cell.subscribe();
    EXPECT_FALSE(rx.has_changed());
    EXPECT_EQ(rx.get_and_mark_seen(), 6);
    std::optional<bool> result;
    spawn(io.get_executor(), [](WatchReceiver<int>& rx, std::optional<bool>& r) -> Task<void> {
        r = co_await rx.changed();
    }(rx, result));
    // Lets the waiter reach `changed()` and stay there, so the later false comes from `close`.
    run_until(io, [] { return false; }, std::chrono::milliseconds(30));
    EXPECT_FALSE(result.has_value());
    cell.close();
    ASSERT_TRUE(run_until(io, [&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
}

TEST(Watch, AChangeBeforeTheWaitIsNotLost) {
    asio::io_context io;
    Watch<int> cell(0);
    auto rx = cell.subscribe();
    cell.set(1);
    EXPECT_TRUE(rx.has_changed());
    std::optional<bool> result;
    spawn(io.get_executor(), [](WatchReceiver<int>& rx, std::optional<bool>& r) -> Task<void> {
        r = co_await rx.changed();
    }(rx, result));
    ASSERT_TRUE(run_until(io, [&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    // `changed()` itself marks the value as seen, so a loop around it waits again without reading.
    EXPECT_FALSE(rx.has_changed());
}
