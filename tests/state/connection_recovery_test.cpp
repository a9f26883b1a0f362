// The connection's recovery: a restore that could not reach the backend tried again after a
// back-off, the realtime socket's loss and return in the status line, and a session the backend
// forgot. The reducer's rules alone, then the real loop against the loopback backend.
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "crypto/stores/local_settings.hpp"
#include "net/client/client.hpp"
#include "routes_conv.hpp"
#include "routes_social.hpp"
#include "rt/subscriptions/connection_watch.hpp"
#include "state/status_lines.hpp"
#include "state/update/reduce.hpp"

#include "loop_harness.hpp"

#include <gtest/gtest.h>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr auto reconnecting = "Reconnecting\u2026";
constexpr auto session_expired = "Session expired \u2014 please log in again";

q::AppState signed_in_state(std::string token) {
    q::AppState s;
    q::api::AuthSession session;
    session.user_id = "u-alice";
    session.token = std::move(token);
    session.email_verified = true;
    s.connection.session = std::move(session);
    return s;
}

bool has_session(const q::AppState& s) { return s.connection.session.has_value(); }

bool socket_open(const q::AppState& s) { return s.connection.client && s.connection.client->socket_open.get(); }

// Alice's verified account, signed in under "tok-alice" and saved for the next start; the
// backend goes away before the client starts when `away`.
LoopHarness::Options alice(bool away) {
    LoopHarness::Options o;
    o.serve = [away](fx::LoopbackBackend& b) {
        fx::add_conv_routes(b);
        fx::add_social_routes(b);
        b.with_data([](fx::BackendData& d) {
            d.world.add_user("u-alice", "alice", "tok-alice",
                             {{"email", "alice@example.org"}, {"email_verified", true}});
            d.world.passwords["u-alice"] = "old-pass";
        });
        if (away) b.go_away();
    };
    o.prepare = [](const auto& dir) { q::crypto::save_session_file(dir, "tok-alice"); };
    return o;
}

// When the restore failed and when each try of the back-off came, as the loop took them.
struct Tries {
    std::mutex m;
    std::optional<SteadyClock::time_point> first_failure;
    std::vector<SteadyClock::time_point> retries;

    void see(const q::StateMsg& message) {
        const auto* c = std::get_if<q::ConnectionMsg>(&message);
        if (c == nullptr) return;
        std::lock_guard lock(m);
        if (const auto* loaded = std::get_if<msg::CurrentUserLoaded>(c); loaded && !loaded->result && !first_failure)
            first_failure = SteadyClock::now();
        if (std::holds_alternative<msg::RetryRestore>(*c)) retries.push_back(SteadyClock::now());
    }
    std::size_t count() {
        std::lock_guard lock(m);
        return retries.size();
    }
};

}  // namespace

TEST(RestoreBackoff, EachWaitDoublesUpToTheLongest) {
    const q::subscriptions::RestoreBackoff shipped = q::subscriptions::shipped_restore_backoff;
    EXPECT_EQ(shipped.first, 2s);
    std::vector<std::chrono::seconds> waits{std::chrono::duration_cast<std::chrono::seconds>(shipped.first)};
    while (waits.size() < 8) {
        waits.push_back(std::chrono::duration_cast<std::chrono::seconds>(q::subscriptions::next_restore_wait(waits.back(), shipped)));
    }
    EXPECT_EQ(waits, (std::vector<std::chrono::seconds>{2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s}));
}

TEST(ConnectionRules, ALostSocketShowsInTheStatusAndItsReturnClearsTheFailureLines) {
    auto s = signed_in_state("tok");
    s.conversations.chat_line = q::ChatLine{q::ChatCause::SendFailed, "Network error \u2014 check your connection and try again"};
    s.servers.server_line = q::ServerLine{q::ServerCause::RenameFailed, q::client::Failure{q::client::Failure::Kind::Network, "request failed: x"}};
    s.conversations.group_error = q::GroupLine{q::GroupLine::Cause::Incomplete};
    // The first opening after a sign-in is no return: the lines stay.
    q::update::reduce(s, q::ConnectionMsg{msg::LinkChanged{true}});
    EXPECT_FALSE(s.connection.link_lost);
    EXPECT_TRUE(q::status::chat_text(s));

    q::update::reduce(s, q::ConnectionMsg{msg::LinkChanged{false}});
    EXPECT_TRUE(s.connection.link_lost);
    EXPECT_EQ(quorvane::status::server_text(s), reconnecting);
    EXPECT_TRUE(q::status::chat_text(s));

    q::update::reduce(s, q::ConnectionMsg{msg::LinkChanged{true}});
    EXPECT_FALSE(s.connection.link_lost);
    EXPECT_EQ(quorvane::status::server_text(s), "Connected to server");
    EXPECT_FALSE(q::status::chat_text(s));
    EXPECT_FALSE(s.servers.server_line);
    EXPECT_FALSE(s.conversations.group_error);

    // Signed out, the socket's news changes nothing; a sign-out forgets a loss and its status.
    q::update::reduce(s, q::ConnectionMsg{msg::LinkChanged{false}});
    s.reset_for_sign_out();
    EXPECT_FALSE(s.connection.link_lost);
    EXPECT_EQ(quorvane::status::server_text(s), "Connected to server");
    q::update::reduce(s, q::ConnectionMsg{msg::LinkChanged{false}});
    EXPECT_FALSE(s.connection.link_lost);
    EXPECT_EQ(quorvane::status::server_text(s), "Connected to server");
}

TEST(ConnectionRules, OnlyARefusalOfTheCurrentTokenEndsTheSession) {
    auto s = signed_in_state("tok-now");
    q::update::reduce(s, q::ConnectionMsg{msg::SessionRefused{"tok-before", ""}});
    EXPECT_TRUE(has_session(s));
    EXPECT_FALSE(s.auth.auth_error);

    s.connection.link_lost = true;
    q::update::reduce(s, q::ConnectionMsg{msg::SessionRefused{"tok-now", ""}});
    EXPECT_FALSE(has_session(s));
    EXPECT_FALSE(s.connection.link_lost);
    EXPECT_EQ(quorvane::status::auth_text(s), session_expired);

    // A session a ban ended says so, not that it expired.
    s = signed_in_state("tok-banned");
    q::update::reduce(s, q::ConnectionMsg{msg::SessionRefused{"tok-banned", "This account is banned"}});
    EXPECT_FALSE(has_session(s));
    EXPECT_EQ(quorvane::status::auth_text(s), "This account is banned");
}

TEST(ConnectionRules, ABackOffTryWithoutAWaitingRestoreDoesNothing) {
    q::AppState s;
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    const std::string before = quorvane::status::server_text(s);
    // No restore waits: neither a try nor a status.
    EXPECT_TRUE(q::update::reduce(s, q::ConnectionMsg{msg::RetryRestore{}}).is_none());
    // A restore under way has taken the saved token: the try waits for its answer.
    s.connection.restore_retrying = true;
    EXPECT_TRUE(q::update::reduce(s, q::ConnectionMsg{msg::RetryRestore{}}).is_none());
    EXPECT_EQ(quorvane::status::server_text(s), before);
    // A sign-in made meanwhile ends the back-off's work too.
    s = signed_in_state("tok");
    s.connection.restore_retrying = true;
    s.connection.saved_session = "tok-old";
    EXPECT_TRUE(q::update::reduce(s, q::ConnectionMsg{msg::RetryRestore{}}).is_none());
    EXPECT_EQ(s.connection.saved_session, "tok-old");
}

TEST(ConnectionRecovery, ARestoreIsTriedAgainWithAGrowingWaitUntilTheBackendReturns) {
    Tries tries;
    auto o = alice(true);
    o.restore_backoff = q::subscriptions::RestoreBackoff{20ms, 80ms};
    o.on_message = [&tries](const q::StateMsg& m) { tries.see(m); };
    LoopHarness h(o);
    // Several tries while it is away, each failing again; the sign-in stays saved.
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return tries.count() >= 4 && s.connection.saved_session; }));
    EXPECT_FALSE(h.read(has_session));
    EXPECT_EQ(q::crypto::load_session_file(h.data_dir()), "tok-alice");
    {
        std::lock_guard lock(tries.m);
        ASSERT_TRUE(tries.first_failure);
        // The waits are 20, 40, then 80 ms, counted from the first failure: a try is seen when
        // the loop takes it, which may be later than its timer posted it, so one gap between
        // two tries can look shorter than its step while the sum never does.
        const std::chrono::milliseconds after_first_failure[] = {20ms, 60ms, 140ms, 220ms};
        for (std::size_t i = 0; i < std::size(after_first_failure); ++i) {
            EXPECT_GE(tries.retries[i] - *tries.first_failure, after_first_failure[i]) << "try " << i;
        }
    }

    h.backend().come_back();
    ASSERT_TRUE(h.wait_for(has_session));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return s.connection.session->token == "tok-alice" && quorvane::status::server_text(s) == "Connected to server" &&
               !s.connection.restore_retrying && !s.connection.saved_session;
    }));
}

TEST(ConnectionRecovery, TheShippedBackOffTriesAgainAfterItsFirstStep) {
    Tries tries;
    auto o = alice(true);
    o.on_message = [&tries](const q::StateMsg& m) { tries.see(m); };
    LoopHarness h(o);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.restore_retrying && s.connection.saved_session; }));
    EXPECT_EQ(h.read([](const q::AppState& s) { return quorvane::status::server_text(s); }),
              "Could not restore your sign-in \u2014 press Retry");
    h.backend().come_back();
    // No Retry pressed: the first step of the back-off signs in.
    ASSERT_TRUE(h.wait_for(has_session, 15s));
    std::lock_guard lock(tries.m);
    ASSERT_EQ(tries.retries.size(), 1u);
    EXPECT_GE(tries.retries[0] - *tries.first_failure, 2s);
}

TEST(ConnectionRecovery, TheStatusFollowsTheSocketAwayAndBack) {
    LoopHarness h(alice(false));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return has_session(s) && socket_open(s); }));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.connection.link_lost; }));

    h.backend().go_away();
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.link_lost; }));
    EXPECT_EQ(h.read([](const q::AppState& s) { return quorvane::status::server_text(s); }), reconnecting);
    EXPECT_TRUE(h.read(has_session));

    h.backend().come_back();
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.connection.link_lost; }, 20s));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return has_session(s) && quorvane::status::server_text(s) == "Connected to server";
    }));
}

TEST(ConnectionRecovery, ASessionTheBackendForgotEndsInTheSignInViewWithAMessage) {
    LoopHarness h(alice(false));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return has_session(s) && socket_open(s); }));
    h.backend().with_data([](fx::BackendData& d) {
        std::erase_if(d.world.sessions, [](const auto& session) { return session.token == "tok-alice"; });
    });
    // The friends list fetches again on a presence frame, and is refused.
    h.backend().push_socket_text(R"({"type":"presence"})");
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !has_session(s); }));
    EXPECT_EQ(h.read([](const q::AppState& s) { return quorvane::status::auth_text(s); }), session_expired);
    ASSERT_TRUE(h.disk_settled());
    EXPECT_FALSE(q::crypto::load_session_file(h.data_dir()));
    EXPECT_FALSE(h.read([](const q::AppState& s) {
        return s.connection.client && q::client::session_token(*s.connection.client).has_value();
    }));
}
