// The read mark and the typing signal: nothing signed out; signed in, one call each through the
// real effect runner against the loopback backend, answered by its ignored result.
#include "net/client/client.hpp"
#include "runtime/channel.hpp"
#include "state/read_typing_effects.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "loopback_backend.hpp"
#include "rt/run_effect.hpp"
#include "runtime/runtime.hpp"
#include "state/update/reduce.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;

TEST(ReadTypingEffects, NothingWithoutAClientOrASession) {
    q::AppState s;
    EXPECT_TRUE(q::mark_read_effect(s, "c1").is_none());
    EXPECT_TRUE(q::set_typing_effect(s, "c1", true).is_none());
    // A session with no client is still not enough: `client` is null here, so the effect stays
    // none.
    s.connection.session = q::api::AuthSession{};
    EXPECT_TRUE(q::mark_read_effect(s, "c1").is_none());
}

TEST(ReadTypingEffects, OneCallEachEndingInTheirIgnoredResults) {
    q::fixtures::LoopbackBackend backend;
    q::runtime::Runtime runtime(2);
    q::AppState s;
    s.connection.client = std::make_shared<q::client::ApiClient>(runtime.executor(), backend.base_url());
    q::api::AuthSession session;
    session.token = "tok";
    s.connection.session = session;
    // The runner sends results into `tx` from the runtime, while this thread polls `rx`.
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();

    q::rt::run_effect(q::Effect::batch({q::mark_read_effect(s, "c1"), q::set_typing_effect(s, "c1", true)}), tx,
                      runtime.executor());
    std::vector<q::StateMsg> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Stops at two messages or after ten seconds, so a lost answer fails the size check below
    // instead of hanging the test.
    while (got.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        if (auto m = rx.try_recv()) got.push_back(std::move(*m));
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(got.size(), 2u);
    // Two flags rather than a fixed order, since either call may be answered first.
    bool read = false, typing = false;
    for (auto& m : got) {
        // The kind has to be read before `reduce` below, which is handed the message by move.
        read = read || std::holds_alternative<q::ConversationsMsg>(m);
        typing = typing || std::holds_alternative<q::MessagesMsg>(m);
        // Taken anew for each message: an ignored result must neither change the toast nor ask for
        // another effect.
        const auto before = q::testing::shown_toast(s);
        EXPECT_TRUE(q::update::reduce(s, std::move(m)).is_none());
        EXPECT_EQ(q::testing::shown_toast(s), before);
    }
    EXPECT_TRUE(read && typing);
    std::size_t to_c1 = 0;
    // Each matching request adds 1, so a call sent twice would give 3 and fail.
    for (const auto& r : backend.requests()) to_c1 += r.target.find("c1") != std::string::npos;
    EXPECT_EQ(to_c1, 2u);
    runtime.shutdown();
}
