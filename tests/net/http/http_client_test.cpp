// The HTTP layer under the client: connection reuse, the stale-connection retry, time limits and
// certificate checks, all against the loopback backend.

#include <array>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "test_pki.hpp"

namespace quorvane::testing {
namespace {

using client::Method;
using fixtures::Reply;

// Adds nothing of its own: the tests take `io`, `backend`, `api`, `request`, `run` and
// `make_client` from the harness, and the class only gives them a suite name.
class HttpLayer : public BackendHarness {};

TEST_F(HttpLayer, SequentialRequestsShareOneConnection) {
    // The backend knows nobody by this name, so each request fails on its status; such a reply
    // must still leave the connection fit for the next request.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(request(Method::Get, "/presence/nobody"));
    const auto log = backend.requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].connection, log[0].connection);
    EXPECT_EQ(log[2].connection, log[0].connection);
    EXPECT_EQ(api->http.idle_connections(), 1u);
}

TEST_F(HttpLayer, ConcurrentRequestsUseSeparateConnectionsThenKeepBoth) {
    bool first = false, second = false;
    // The lambda is a coroutine that works through references, so `one`, `first` and `second` must
    // outlive both runs. Waiting for both flags before the test goes on sees to that.
    auto one = [&](bool& done) -> runtime::Task<void> {
        (void)co_await client::send_request(api, Method::Get, "/presence/a");
        done = true;
    };
    boost::asio::co_spawn(io, one(first), boost::asio::detached);
    boost::asio::co_spawn(io, one(second), boost::asio::detached);
    // Neither coroutine gets anywhere until the loop runs here, so the second asks for a
    // connection while the first still holds its own.
    ASSERT_TRUE(run_until(io, [&] { return first && second; }));
    const auto log = backend.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].connection, log[1].connection);
    EXPECT_EQ(api->http.idle_connections(), 2u);
}

TEST_F(HttpLayer, ConnectionClosedByTheServerWhileIdleIsNotUsedAgain) {
    // The server drops the connection after answering, without saying so: the client keeps it,
    // and finds it closed before the next request, which goes out once on a new connection.
    backend.answer("GET", "/thing", Reply::with_mode(Reply::Mode::CloseAfter));
    EXPECT_TRUE(request(Method::Get, "/thing"));
    backend.clear_answers();
    run_until(io, [] { return false; }, std::chrono::milliseconds(200));  // idle: the close arrives
    // POST is the telling method: once the server may have seen it, it is not repeated (see the
    // next test). Its success therefore shows that the closed connection was noticed before
    // anything was sent.
    backend.answer("POST", "/thing", Reply::json({{"ok", 2}}));
    EXPECT_EQ(request(Method::Post, "/thing", api::RestValue{{"n", 1}}), (api::RestValue{{"ok", 2}}));

    const auto log = backend.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[1].connection, log[0].connection);
    EXPECT_EQ(log[1].body, "{\"n\":1}");
}

TEST_F(HttpLayer, ARequestTheServerMayHaveSeenIsRepeatedOnlyWhenThatIsHarmless) {
    // A kept connection carries the request, then the server drops it without a reply: the
    // server may have acted on it. Only a method whose repetition changes nothing is sent again.
    struct Case {
        Method method;
        const char* verb;
        // How often the backend should log `/thing`: 2 is the first try and one repeat, 1 is the
        // first try alone.
        std::size_t times_seen;
    };
    for (const Case c : {Case{Method::Get, "GET", 2}, Case{Method::Put, "PUT", 2}, Case{Method::Delete, "DELETE", 2},
                         Case{Method::Post, "POST", 1}, Case{Method::Patch, "PATCH", 1}}) {
        // Without this, the `/thing` entries of the rounds before would be added to this round's
        // count.
        backend.clear_requests();
        backend.clear_answers();
        EXPECT_FALSE(request(Method::Get, "/presence/nobody"));  // leaves a kept connection
        // The round depends on this: with no idle connection the request would go out on a new
        // one, and the loss of a kept one would not be tried.
        ASSERT_EQ(api->http.idle_connections(), 1u);
        backend.answer(c.verb, "/thing", Reply::with_mode(Reply::Mode::DropNoReply));
        std::optional<api::RestValue> body;
        if (c.method != Method::Get && c.method != Method::Delete) body = api::RestValue{{"n", 1}};
        const auto r = request(c.method, "/thing", body);
        // The repeat meets the same drop as the first try, so GET, PUT and DELETE fail too. The
        // count below is what tells the methods apart.
        ASSERT_FALSE(r) << c.verb;
        // The request went out whole: the failure says its reply was lost, not that it never left.
        EXPECT_TRUE(r.error().starts_with("read failed: ")) << r.error();
        std::size_t seen = 0;
        // The comparison adds 1 or 0. The GET that prepared the connection has another target and
        // is not counted.
        for (const auto& logged : backend.requests()) seen += logged.target == "/thing";
        EXPECT_EQ(seen, c.times_seen) << c.verb;
    }
}

TEST_F(HttpLayer, SilentServerEndsTheRequestAtTheTimeLimit) {
    client::HttpSettings quick;
    // Only the request limit is shortened, on a client apart from `api`; the connect limit keeps
    // its default.
    quick.request_timeout = std::chrono::milliseconds(200);
    auto impatient = make_client(backend.base_url(), quick);

    backend.answer("GET", "/thing", Reply::with_mode(Reply::Mode::NoReply));
    auto head = run(client::send_request(impatient, Method::Get, "/thing"));
    ASSERT_FALSE(head);
    EXPECT_EQ(head.error(), "read failed: timed out waiting for the server");

    // Here the head of the reply arrives and the rest does not. The limit must cover reading the
    // body as well as waiting for the head, and end with the same message.
    backend.answer("GET", "/thing", Reply::with_mode(Reply::Mode::HeadThenStall));
    auto body = run(client::send_request(impatient, Method::Get, "/thing"));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error(), "read failed: timed out waiting for the server");
    // A timed-out request is not retried: each reached the backend once.
    EXPECT_EQ(backend.requests().size(), 2u);
}

TEST_F(HttpLayer, HandshakeThatNeverEndsHitsTheConnectLimit) {
    // A listener that never accepts: TCP connects, the TLS handshake waits forever.
    boost::asio::ip::tcp::acceptor mute(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    client::HttpSettings quick;
    // The connect limit has to span the TLS handshake as well as the TCP connection. The request
    // limit stays at its default, so the message shows which of the two ended the wait.
    quick.connect_timeout = std::chrono::milliseconds(200);
    // The listener was bound to port 0, which lets the system pick a free port; the URL needs the
    // port it really got.
    auto impatient = make_client("https://127.0.0.1:" + std::to_string(mute.local_endpoint().port()), quick);
    auto r = run(client::send_request(impatient, Method::Get, "/thing"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "request failed: connection timed out in the TLS handshake");
}

// Each test picks its own certificate names and listening address, so the backend is made by
// `serve` and not by the fixture's construction. Call `serve` before `get`, which reads the `pki`
// and `backend` it fills in.
class Tls : public ::testing::Test {
protected:
    // A backend serving a certificate for `names`, made by a CA only the test knows.
    void serve(const std::vector<std::string>& names, const std::vector<std::string>& ips = {},
               std::string address = "127.0.0.1") {
        pki = fixtures::make_test_pki(names, ips);
        fixtures::LoopbackBackend::Options options;
        options.tls = pki.server;
        options.address = std::move(address);
        backend = std::make_unique<fixtures::LoopbackBackend>(options);
    }

    // Makes a new client for each call, so no connection or TLS context carries over from an
    // earlier one. A test that needs two requests from one client passes it to the overload below.
    // Without `trust_test_ca` the client is not told of the test's CA.
    std::expected<api::RestValue, std::string> get(const std::string& host, bool trust_test_ca) {
        client::HttpSettings settings;
        if (trust_test_ca) settings.extra_ca_pem = pki.ca_pem;
        return get(std::make_shared<client::ApiClient>(io.get_executor(), backend->base_url(host), settings));
    }

    std::expected<api::RestValue, std::string> get(const std::shared_ptr<client::ApiClient>& api) {
        std::optional<std::expected<api::RestValue, std::string>> result;
        boost::asio::co_spawn(io, client::send_request(api, Method::Get, "/presence/x"),
                              [&](std::exception_ptr, std::expected<api::RestValue, std::string> r) { result = r; });
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile
        // in a function that has to return one.
        EXPECT_TRUE(run_until(io, [&] { return result.has_value(); }));
        return *result;
    }

    boost::asio::io_context io;
    fixtures::TestPki pki;
    std::unique_ptr<fixtures::LoopbackBackend> backend;
};

TEST_F(Tls, TrustedCertificateForTheHostPasses) {
    serve({"localhost"});
    // Without this entry the backend would answer 404, as the address tests below rely on.
    backend->with_data([](fixtures::BackendData& d) { d.presence["x"] = {{"status", "online"}}; });
    EXPECT_EQ(get("localhost", true), (api::RestValue{{"status", "online"}}));
    EXPECT_EQ(backend->requests().at(0).server_name, "localhost");  // SNI was sent
}

TEST_F(Tls, CertificateOfAnUnknownAuthorityIsRefused) {
    serve({"localhost"});
    // The certificate does name the host, so the unknown authority is the one reason left for the
    // refusal.
    auto r = get("localhost", false);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("request failed: ")) << r.error();
    EXPECT_NE(r.error().find("certificate verify failed"), std::string::npos) << r.error();
    // The certificate must be checked before the request is written: a refused server sees none of
    // it.
    EXPECT_TRUE(backend->requests().empty());
}

TEST_F(Tls, CertificateForAnotherHostIsRefused) {
    serve({"other.example"});
    // The reverse of the test above: the authority is trusted, so only the name can fail, and
    // OpenSSL's text is the same for both.
    auto r = get("localhost", true);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("certificate verify failed"), std::string::npos) << r.error();
    EXPECT_TRUE(backend->requests().empty());
}

// A refused certificate is told by its kind, whatever reason OpenSSL gives (an unknown
// authority, another host's certificate); no other failure of the way there is one.
TEST_F(Tls, OnlyACertificateThatDoesNotVerifyIsUntrusted) {
    using Cause = client::Failure::Cause;
    serve({"localhost"});
    fixtures::LoopbackBackend plain;  // speaks HTTP without TLS
    std::uint16_t free_port = 0;
    {
        // Port 0 takes a free port, and the acceptor closes at the end of this block, which leaves
        // a port number where nothing listens.
        boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        free_port = probe.local_endpoint().port();
    }
    struct Case {
        const char* what;
        std::string url;
        bool trust_test_ca;
        Cause cause;
    };
    const Case cases[] = {
        {"unknown authority", backend->base_url("localhost"), false, Cause::UntrustedCertificate},
        {"another host's certificate", backend->base_url("127.0.0.1"), true, Cause::UntrustedCertificate},
        {"a server that speaks no TLS", "https://127.0.0.1:" + std::to_string(plain.port()), true, Cause::Unreached},
        {"nothing listens", "https://127.0.0.1:" + std::to_string(free_port), true, Cause::Unreached},
        {"no such scheme", "ftp://127.0.0.1:" + std::to_string(plain.port()), true, Cause::NotSent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        client::HttpSettings settings;
        if (c.trust_test_ca) settings.extra_ca_pem = pki.ca_pem;
        // A client per row, because the trusted authorities are part of its settings.
        auto api = std::make_shared<client::ApiClient>(io.get_executor(), c.url, settings);
        std::optional<std::expected<api::RestValue, client::RestFailure>> result;
        boost::asio::co_spawn(io, client::send_rest(api, Method::Get, "/presence/x"),
                              [&](std::exception_ptr, std::expected<api::RestValue, client::RestFailure> r) { result = r; });
        ASSERT_TRUE(run_until(io, [&] { return result.has_value(); }));
        ASSERT_FALSE(*result);
        // Kind and text prefix are the same for all five rows; only the cause tells them apart.
        EXPECT_EQ(result->error().kind, client::Failure::Kind::Network);
        EXPECT_EQ(result->error().cause, c.cause) << result->error().text;
        EXPECT_TRUE(result->error().text.starts_with("request failed: ")) << result->error().text;
    }
    EXPECT_TRUE(backend->requests().empty());
    // Two rows name this server's port, yet neither gets as far as an HTTP request: one fails in
    // the handshake, the other is never sent.
    EXPECT_TRUE(plain.requests().empty());
}

TEST_F(Tls, AddressLiteralIsCheckedAgainstTheCertificateAddresses) {
    serve({"localhost"}, {"127.0.0.1"});
    // A 404 is the success here: no presence was set, and a status can only come from a backend
    // whose certificate was accepted.
    EXPECT_TRUE(get("127.0.0.1", true).error().starts_with("404: "));
    EXPECT_EQ(backend->requests().at(0).server_name, "");  // no SNI for an address
}

TEST_F(Tls, Ipv6AddressIsBracketedInTheHostAndCheckedWithoutAServerName) {
    // The certificate and the listening address take the bare `::1`; the URL below needs brackets,
    // so that the colons of the address are not read as the one before the port.
    serve({"localhost"}, {"::1"}, "::1");
    EXPECT_TRUE(get("[::1]", true).error().starts_with("404: "));
    const auto sent = backend->requests().at(0);
    EXPECT_EQ(sent.server_name, "");
    EXPECT_EQ(sent.header("host"), "[::1]:" + std::to_string(backend->port()));
}

TEST_F(Tls, AnExtraAuthorityThatIsNoCertificateFailsEveryTlsRequestAndNoPlainOne) {
    serve({"localhost"});
    client::HttpSettings broken;
    // The PEM markers are well formed and the content between them is not, so the failure comes
    // from loading the authority.
    broken.extra_ca_pem = "-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n";
    auto api = std::make_shared<client::ApiClient>(io.get_executor(), backend->base_url("localhost"), broken);
    // Both requests go through the same client, since the point is what its one context says the
    // second time.
    const auto first = get(api);
    ASSERT_FALSE(first);
    EXPECT_NE(first.error().find("TLS setup failed"), std::string::npos) << first.error();
    EXPECT_EQ(get(api), first);  // the context is set up once, and its failure said each time
    EXPECT_TRUE(backend->requests().empty());

    // The context is made only for a TLS connection: plain HTTP never meets its failure.
    fixtures::LoopbackBackend plain;
    plain.with_data([](fixtures::BackendData& d) { d.presence["x"] = {{"status", "online"}}; });
    EXPECT_EQ(get(std::make_shared<client::ApiClient>(io.get_executor(), plain.base_url(), broken)),
              (api::RestValue{{"status", "online"}}));
}

TEST(TlsContext, EveryThreadGetsTheOneContext) {
    client::TlsContext tls;
    // Each thread writes only its own element, so the array needs no lock.
    std::array<boost::asio::ssl::context*, 8> seen{};
    {
        // The threads join when this vector is destroyed at the end of the block, so the checks
        // below read `seen` after the last write.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&tls, &seen, i] {
                auto made = tls.get();
                // A failure is stored as null. Checking the first element for null and the others
                // for equality with it therefore covers all eight.
                seen[i] = made ? *made : nullptr;
            });
    }
    ASSERT_NE(seen[0], nullptr);
    for (auto* context : seen) EXPECT_EQ(context, seen[0]);
}

TEST(HttpIpv6, PlainRequestsReachABackendOnTheIpv6Loopback) {
    boost::asio::io_context io;
    fixtures::LoopbackBackend::Options options;
    options.address = "::1";
    fixtures::LoopbackBackend backend(options);
    backend.with_data([](fixtures::BackendData& d) { d.presence["x"] = {{"status", "online"}}; });
    // The backend listens on the bare address, while the URL and the Host header checked below
    // carry it in brackets.
    auto api = std::make_shared<client::ApiClient>(io.get_executor(), backend.base_url("[::1]"));
    std::optional<std::expected<api::RestValue, std::string>> result;
    boost::asio::co_spawn(io, client::send_request(api, Method::Get, "/presence/x"),
                          [&](std::exception_ptr, std::expected<api::RestValue, std::string> r) { result = r; });
    ASSERT_TRUE(run_until(io, [&] { return result.has_value(); }));
    EXPECT_EQ(*result, (api::RestValue{{"status", "online"}}));
    EXPECT_EQ(backend.requests().at(0).header("host"), "[::1]:" + std::to_string(backend.port()));
}

}  // namespace
}  // namespace quorvane::testing
