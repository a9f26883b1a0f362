// The realtime socket against the loopback backend's "/ws": URL and token, pings, frames,
// reconnect pacing (recorded through the wait hook, never slept through at full length),
// token changes and sign-out.
#include "net/realtime/ws.hpp"
#include "net/realtime/ping_watch.hpp"

#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "net/client/client.hpp"
#include "runtime/task.hpp"
#include "test_pki.hpp"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;
using Token = std::optional<std::string>;
using Mode = fixtures::LoopbackBackend::SocketMode;

class RealtimeSocket : public BackendHarness {
protected:
    ~RealtimeSocket() override { task.abort(); run_until(io, [&] { return task.is_finished(); }); }

    ws::SocketSettings settings(std::string base_url) {
        ws::SocketSettings s;
        s.base_url = std::move(base_url);
        s.tls = api->http.tls_context();
        s.ping_period = 1h;
        s.first_delay = 1ms;
        s.max_delay = 30ms;
        s.on_wait = [this](std::chrono::milliseconds d) { waits.push_back(d); };
        return s;
    }

    void start(ws::SocketSettings s) {
        task = runtime::spawn(io.get_executor(), ws::run_socket_with(std::move(s), cell.subscribe(), events));
    }
    void start() { start(settings(backend.base_url())); }

    bool wait_for(const std::function<bool()>& done) { return run_until(io, done, 10s); }

    client::TokenCell cell;
    runtime::Broadcast<api::RealtimeFrame> events{ws::realtime_capacity};
    runtime::TaskHandle task;
    std::vector<std::chrono::milliseconds> waits;
};

TEST_F(RealtimeSocket, OpensWithTheEncodedTokenAndSendsOnlyPings) {
    cell.set(Token{"a+b/c=d"});
    auto s = settings(backend.base_url() + "//");
    s.ping_period = 20ms;
    start(std::move(s));
    ASSERT_TRUE(wait_for([&] { return backend.socket_messages().size() >= 2; }));
    EXPECT_EQ(backend.socket_tokens(), std::vector<std::string>{"a+b/c=d"});
    EXPECT_EQ(backend.requests().size(), 0u);  // the upgrade is not a REST request
    for (const auto& m : backend.socket_messages()) EXPECT_EQ(m, ws::ping_text);
}

// A backend that answers each ping keeps a quiet socket open, with the answer limit the socket
// ships with: many pings go, each answered, and the socket stays.
TEST_F(RealtimeSocket, AnsweredPingsKeepAQuietSocketOpen) {
    int opened = 0, closed = 0;
    cell.set(Token{"t"});
    auto s = settings(backend.base_url());
    s.ping_period = 20ms;
    s.on_open = [&] { ++opened; };
    s.on_close = [&] { ++closed; };
    start(std::move(s));
    ASSERT_TRUE(wait_for([&] { return opened == 1 && backend.socket_messages().size() >= 10; }));
    EXPECT_EQ(closed, 0);
}

// A connection that stays open but carries nothing is counted lost once a ping goes unanswered,
// and the socket opens again after its wait. Nothing answers while the backend is silent, so
// however short the limit, the loss is certain.
TEST_F(RealtimeSocket, ASocketThatStopsAnsweringIsLostAndOpensAgain) {
    int opened = 0, closed = 0;
    cell.set(Token{"t"});
    auto s = settings(backend.base_url());
    s.ping_period = 20ms;
    s.ping_answer_limit = 1ms;
    s.on_open = [&] { ++opened; };
    s.on_close = [&] { ++closed; };
    backend.fall_silent(true);
    start(std::move(s));
    ASSERT_TRUE(wait_for([&] { return closed >= 1; }));
    EXPECT_GE(opened, 1);
    EXPECT_FALSE(waits.empty()) << "a lost socket waits, then tries again";
    backend.fall_silent(false);
    const int lost = closed;
    ASSERT_TRUE(wait_for([&] { return opened > lost; }));
}

// A ping's answer as times: the first ping a period after the socket opened, the answer due
// within the limit of the first ping that waits (those that follow keep its deadline), any
// message answering it; a ping that goes late puts the next a whole period on.
TEST(PingWatch, AnUnansweredPingLosesTheSocketAtItsDeadline) {
    using C = ws::PingWatch::Clock;
    const C::time_point t0{};
    auto w = ws::PingWatch::opened_at(t0, 15s, 10s);
    EXPECT_EQ(w.wake(), t0 + 15s);
    EXPECT_FALSE(w.ping_due(t0 + 15s - 1ms));
    EXPECT_FALSE(w.lost(t0 + 1h)) << "no ping waits";
    ASSERT_TRUE(w.ping_due(t0 + 15s));
    w.pinged(t0 + 15s);
    EXPECT_EQ(w.wake(), t0 + 25s);
    EXPECT_FALSE(w.lost(t0 + 25s - 1ms));
    EXPECT_TRUE(w.lost(t0 + 25s));
    w.heard();
    EXPECT_FALSE(w.lost(t0 + 25s));
    EXPECT_EQ(w.wake(), t0 + 30s);

    // Pings closer than the limit: the first unanswered one sets the deadline.
    auto quick = ws::PingWatch::opened_at(t0, 1s, 10s);
    quick.pinged(t0 + 1s);
    quick.pinged(t0 + 2s);
    EXPECT_EQ(quick.answer_due, t0 + 11s);
    EXPECT_EQ(quick.next_ping, t0 + 3s);
    // A ping sent late, after a stall: the next one a period after it, no burst.
    quick.heard();
    quick.pinged(t0 + 60s);
    EXPECT_EQ(quick.next_ping, t0 + 61s);
    EXPECT_EQ(quick.answer_due, t0 + 70s);
}

TEST_F(RealtimeSocket, PublishesTheFramesThatCarryEvents) {
    auto rx = events.subscribe();
    cell.set(Token{"t"});
    start();
    ASSERT_TRUE(wait_for([&] { return backend.open_sockets() == 1; }));
    for (const char* text : {R"({"type":"pong"})", "not json", R"({"type":""})", R"({"type":"unknown"})",
                             R"({"type":"typing","channel":"c1"})", R"({"type":"presence"})",
                             R"({"type":"message.new","channel":"c1","payload":{"id":"m"}})"})
        backend.push_socket_text(text);
    std::vector<api::RealtimeFrame> got;
    ASSERT_TRUE(wait_for([&] {
        while (auto r = rx.try_recv()) got.push_back(std::get<api::RealtimeFrame>(*r));
        return got.size() == 2;
    }));
    using W = api::Wakes;
    EXPECT_EQ(got[0], api::RealtimeFrame(api::ChangeNotice{W::Friends | W::MemberPresence | W::MemberList}));
    EXPECT_EQ(got[1], api::RealtimeFrame(api::ChangeNotice{
                          W::Messages | W::GroupKeyMessages | W::Conversations, "c1"}));
}

// A frame nested far deeper than any event is refused at the parse, before any receiver copies
// it; the socket reads on.
TEST_F(RealtimeSocket, AFrameNestedTooDeepReachesNoReceiver) {
    auto first = events.subscribe();
    auto second = events.subscribe();
    cell.set(Token{"t"});
    start();
    ASSERT_TRUE(wait_for([&] { return backend.open_sockets() == 1; }));
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    backend.push_socket_text(R"({"type":"presence","payload":)" + deep + "}");
    backend.push_socket_text(R"({"type":"voice.join","channel":"v1"})");
    for (auto* rx : {&first, &second}) {
        std::optional<api::RealtimeFrame> got;
        ASSERT_TRUE(wait_for([&] {
            if (auto r = rx->try_recv()) got = std::get<api::RealtimeFrame>(*r);
            return got.has_value();
        }));
        EXPECT_EQ(*got, api::RealtimeFrame(api::ChangeNotice{api::Wakes::VoiceRoom, "v1"}));
    }
}

TEST_F(RealtimeSocket, ASlowReceiverIsToldHowManyFramesItLost) {
    auto slow = events.subscribe();
    auto fast = events.subscribe();
    cell.set(Token{"t"});
    start();
    ASSERT_TRUE(wait_for([&] { return backend.open_sockets() == 1; }));
    for (int i = 0; i < 300; ++i)
        backend.push_socket_text(R"({"type":"voice.join","channel":")" + std::to_string(i) + "\"}");
    int seen = 0;
    ASSERT_TRUE(wait_for([&] {
        while (fast.try_recv()) ++seen;
        return seen == 300;
    }));
    auto first = slow.try_recv();
    ASSERT_TRUE(first);
    EXPECT_EQ(std::get<runtime::Lagged>(*first).missed, 44u);
    const auto next = std::get<api::RealtimeFrame>(*slow.try_recv());
    EXPECT_EQ(std::get<api::ChangeNotice>(next).conversation_id, "44");
}

TEST_F(RealtimeSocket, FailedConnectionsBackOffByDoublingUpToTheCap) {
    for (Mode mode : {Mode::Refuse, Mode::CloseAtOnce}) {
        waits.clear();
        backend.set_socket_mode(mode);
        cell.set(Token{"t"});
        start();
        ASSERT_TRUE(wait_for([&] { return waits.size() >= 7; }));
        task.abort();
        ASSERT_TRUE(wait_for([&] { return task.is_finished(); }));
        waits.resize(7);
        EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1ms, 2ms, 4ms, 8ms, 16ms, 30ms, 30ms}))
            << static_cast<int>(mode);
    }
}

TEST_F(RealtimeSocket, ADroppedSocketReconnectsAfterTheFirstDelay) {
    cell.set(Token{"t"});
    start();
    ASSERT_TRUE(wait_for([&] { return backend.open_sockets() == 1; }));
    backend.close_sockets();
    ASSERT_TRUE(wait_for([&] { return backend.socket_tokens().size() == 2 && backend.open_sockets() == 1; }));
    EXPECT_EQ(backend.open_socket_tokens(), std::vector<std::string>{"t"});
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>{1ms});
}

TEST_F(RealtimeSocket, FollowsTheToken) {
    auto rx = events.subscribe();
    start();  // signed out: nothing happens until a token is set
    run_until(io, [] { return false; }, 50ms);
    EXPECT_TRUE(backend.socket_tokens().empty());

    using Tokens = std::vector<std::string>;
    cell.set(Token{"A"});
    ASSERT_TRUE(wait_for([&] { return backend.open_socket_tokens() == Tokens{"A"}; }));
    cell.set(Token{"B"});  // another token: reconnect at once, no back-off wait
    ASSERT_TRUE(wait_for([&] { return backend.open_socket_tokens() == Tokens{"B"}; }));
    EXPECT_EQ(backend.socket_tokens(), (Tokens{"A", "B"}));

    cell.set(Token{"B"});  // the same token again keeps the socket
    backend.push_socket_text(R"({"type":"presence"})");
    ASSERT_TRUE(wait_for([&] { return rx.try_recv().has_value(); }));
    EXPECT_EQ(backend.socket_tokens().size(), 2u);

    cell.set(std::nullopt);  // sign-out drops the socket and makes no further attempt
    ASSERT_TRUE(wait_for([&] { return backend.open_sockets() == 0; }));
    run_until(io, [] { return false; }, 50ms);
    EXPECT_EQ(backend.socket_tokens().size(), 2u);

    cell.set(Token{"C"});  // the next token connects at once
    ASSERT_TRUE(wait_for([&] { return backend.open_socket_tokens() == Tokens{"C"}; }));
    EXPECT_TRUE(waits.empty());
}

TEST(RealtimeSocketTls, VerifiesTheServerLikeRestRequests) {
    for (bool trusted : {true, false}) {
        boost::asio::io_context io;
        auto pki = fixtures::make_test_pki({"localhost"});
        fixtures::LoopbackBackend::Options options;
        options.tls = pki.server;
        fixtures::LoopbackBackend backend(options);
        client::HttpSettings http;
        if (trusted) http.extra_ca_pem = pki.ca_pem;
        auto api = std::make_shared<client::ApiClient>(io.get_executor(), backend.base_url("localhost"), http);
        std::vector<std::chrono::milliseconds> waits;
        ws::SocketSettings s;
        s.base_url = api->base_url;
        s.tls = api->http.tls_context();
        s.first_delay = 1ms;
        s.on_wait = [&](std::chrono::milliseconds d) { waits.push_back(d); };
        client::TokenCell cell(Token{"t"});
        runtime::Broadcast<api::RealtimeFrame> events;
        auto task = runtime::spawn(io.get_executor(), ws::run_socket_with(s, cell.subscribe(), events));
        if (trusted) {
            EXPECT_TRUE(run_until(io, [&] { return backend.open_sockets() == 1; }));
            EXPECT_TRUE(waits.empty());
        } else {
            EXPECT_TRUE(run_until(io, [&] { return waits.size() >= 2; }));
            EXPECT_EQ(backend.open_sockets(), 0u);
        }
        task.abort();
        EXPECT_TRUE(run_until(io, [&] { return task.is_finished(); }));
    }
}

TEST(RealtimeSocketIpv6, OpensOnTheIpv6LoopbackWithABracketedHostAndNoServerName) {
    for (bool tls : {false, true}) {
        boost::asio::io_context io;
        auto pki = fixtures::make_test_pki({"localhost"}, {"::1"});
        fixtures::LoopbackBackend::Options options;
        options.address = "::1";
        if (tls) options.tls = pki.server;
        fixtures::LoopbackBackend backend(options);
        client::HttpSettings http;
        http.extra_ca_pem = pki.ca_pem;
        auto api = std::make_shared<client::ApiClient>(io.get_executor(), backend.base_url("[::1]"), http);
        ws::SocketSettings s;
        s.base_url = api->base_url;
        s.tls = api->http.tls_context();
        s.first_delay = 1ms;
        client::TokenCell cell(Token{"t"});
        runtime::Broadcast<api::RealtimeFrame> events;
        auto task = runtime::spawn(io.get_executor(), ws::run_socket_with(s, cell.subscribe(), events));
        EXPECT_TRUE(run_until(io, [&] { return backend.open_sockets() == 1; })) << tls;
        const auto opening = backend.socket_requests();
        ASSERT_EQ(opening.size(), 1u) << tls;
        EXPECT_EQ(opening[0].header("host"), "[::1]:" + std::to_string(backend.port())) << tls;
        EXPECT_EQ(opening[0].server_name, "") << tls;  // an address is no server name
        task.abort();
        EXPECT_TRUE(run_until(io, [&] { return task.is_finished(); }));
    }
}

TEST_F(RealtimeSocket, StartConnectionOnceRunsTheClientsSocket) {
    auto rx = api->realtime_events.subscribe();
    client::set_session_token(*api, Token{"tok"});
    client::start_connection_once(api);
    ASSERT_TRUE(wait_for([&] { return backend.open_sockets() == 1; }));
    EXPECT_EQ(backend.socket_tokens(), std::vector<std::string>{"tok"});
    backend.push_socket_text(R"({"type":"voice.leave","channel":"c"})");
    ASSERT_TRUE(wait_for([&] { return rx.try_recv().has_value(); }));
    client::set_session_token(*api, std::nullopt);  // lets the task rest: it holds the client
    ASSERT_TRUE(wait_for([&] { return backend.open_sockets() == 0; }));
}

TEST_F(RealtimeSocket, TheClientsSocketWaitsAWholePeriodBeforeItsFirstPing) {
    // The socket as the client builds it, with the settings it ships with. The default is read
    // into a plain number, where g++ sees a member initialised from itself (-Wuninitialized).
    const ws::SocketSettings shipped;
    const std::int64_t period_ms = shipped.ping_period.count();
    EXPECT_EQ(period_ms, 15000);
    // An answer to each ping within 10 s: a cut is noticed within 25 s of the backend's last word.
    const std::int64_t answer_ms = shipped.ping_answer_limit.count();
    EXPECT_EQ(answer_ms, 10000);
    // Opening (lookup, connect, TLS and the upgrade) is given 30 seconds before the attempt counts as lost.
    const std::int64_t open_limit_ms = shipped.open_limit.count();
    EXPECT_EQ(open_limit_ms, 30000);
    client::set_session_token(*api, Token{"tok"});
    client::start_connection_once(api);
    ASSERT_TRUE(wait_for([&] { return backend.open_sockets() == 1; }));
    run_until(io, [] { return false; }, 1s);
    EXPECT_TRUE(backend.socket_messages().empty()) << backend.socket_messages().size() << " early pings";
    client::set_session_token(*api, std::nullopt);
    ASSERT_TRUE(wait_for([&] { return backend.open_sockets() == 0; }));
}

}  // namespace
}  // namespace quorvane::testing
