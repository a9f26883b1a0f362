// The client's session token, its one-time connection start and file URLs.
#include <barrier>
#include <thread>

#include <gtest/gtest.h>

#include "net/backend_harness.hpp"

namespace quorvane::testing {
namespace {

TEST(FileUrl, FollowsTheReferenceRules) {
    // The context is never run here: building a file URL is plain text work and needs no
    // connection.
    boost::asio::io_context io;
    const client::ApiClient api(io.get_executor(), "https://api.example.org/v1/");
    const std::string files = "https://api.example.org/v1/files/";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {" \t\n", ""},
        {"https://cdn.example/a.png", "https://cdn.example/a.png"},
        {"  http://cdn.example/a.png ", "http://cdn.example/a.png"},
        {"HTTPS://cdn.example/a.png", files + "HTTPS://cdn.example/a.png"},
        {"/files/k1", files + "k1"},
        {"files/k1", files + "k1"},
        {"k1", files + "k1"},
        {" k1 ", files + "k1"},
        {"/files/", files},
        {"files/", files},
        {"/files/files/k", files + "files/k"},
    };
    for (const auto& [reference, url] : cases) EXPECT_EQ(client::file_url(api, reference), url) << reference;
}

TEST(SessionToken, EveryReplacementWakesTheWatchers) {
    boost::asio::io_context io;
    const client::ApiClient api(io.get_executor(), "http://127.0.0.1:1");
    EXPECT_EQ(client::session_token(api), std::nullopt);

    // Subscribed before the first token is set, so that change is one the watcher can see.
    auto watcher = api.token_cell.subscribe();
    int wakes = 0;
    boost::asio::co_spawn(
        io,
        [&]() -> runtime::Task<void> {
            // A loop, not `while (co_await ...)` (g++ 12 rule 1, docs/toolchain.md).
            for (;;) {
                const bool changed = co_await watcher.changed();
                // `wakes` counts only true changes, as a false result ends the loop before the
                // increment. The second wake ends the task.
                if (!changed || ++wakes == 2) co_return;
            }
        },
        boost::asio::detached);
    // Runs the watcher up to its first wait, so that it is already waiting when the token is set.
    io.poll();
    client::set_session_token(api, "t");
    // Each wake is awaited before the next token is set. Two sets in a row could otherwise be seen
    // as one change.
    ASSERT_TRUE(run_until(io, [&] { return wakes == 1; }));
    client::set_session_token(api, "t");  // the same token again is still a change
    ASSERT_TRUE(run_until(io, [&] { return wakes == 2; }));
    EXPECT_EQ(client::session_token(api), "t");
    client::set_session_token(api, std::nullopt);
    EXPECT_EQ(client::session_token(api), std::nullopt);
}

TEST(SessionToken, AChangedTokenEmptiesTheSessionMemory) {
    boost::asio::io_context io;
    const client::ApiClient api(io.get_executor(), "http://127.0.0.1:1");
    // Fills both kinds of session memory, the reactions and the user's own id, so that `forgotten`
    // can tell whether a token change cleared them. It is true only when both are gone.
    auto remember = [&] {
        api.session.reactions.set("m1", ":)", true);
        std::lock_guard hold(api.session.lock);
        api.session.own_user_token = "a";
        api.session.own_user_id = "u-a";
    };
    auto forgotten = [&] {
        std::lock_guard hold(api.session.lock);
        return !api.session.reactions.get("m1", ":)") && api.session.own_user_id.empty();
    };
    // The token is set before anything is remembered, because going from no token to "a" is itself
    // a change that empties the memory.
    client::set_session_token(api, "a");
    remember();
    client::set_session_token(api, "a");  // the same session goes on
    EXPECT_FALSE(forgotten());
    client::set_session_token(api, std::nullopt);  // signed out
    EXPECT_TRUE(forgotten());
    // Filled again while signed out, so the step to "b" has something to clear.
    remember();
    client::set_session_token(api, "b");  // another account
    EXPECT_TRUE(forgotten());
}

TEST(ConnectionStart, ConcurrentFirstCallsStartOneTask) {
    boost::asio::io_context io;
    auto api = std::make_shared<client::ApiClient>(io.get_executor(), "http://127.0.0.1:1");
    constexpr int callers = 8;
    // Holds every thread until all eight have arrived, so that their calls overlap as closely as
    // possible.
    std::barrier start(callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            client::start_connection_once(api);
        });
    }
    // The context does not run until the threads are done, so whatever they started is only
    // queued. The poll then runs it on this thread, and no other thread touches the handle count
    // while it is read.
    for (auto& t : threads) t.join();
    io.poll();
    EXPECT_TRUE(api->socket_started.load());
    // The socket task holds the one other handle of the client.
    EXPECT_EQ(api.use_count(), 2);
    client::start_connection_once(api);
    io.poll();
    EXPECT_EQ(api.use_count(), 2);
}

}  // namespace
}  // namespace quorvane::testing
