// The way to a server shared by REST requests and the realtime socket: URL targets, and the name
// lookup under the connect deadline.
#include "net/http/connect.hpp"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "net/http/http_client.hpp"
#include "runtime/run_until.hpp"

namespace quorvane::testing {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using client::Endpoints;

TEST(UrlTarget, EverySchemeGivesItsPortHostAndPath) {
    struct Case {
        const char* url;
        bool tls;
        // The name to connect to, without the brackets an IPv6 literal has in a URL: "[::1]:8080"
        // gives "::1" here.
        const char* host;
        const char* port;
        const char* host_header;
        // Never empty: a URL that ends at its host asks for "/". The query stays attached.
        const char* path;
    };
    for (const Case c : {
             Case{"http://example.org", false, "example.org", "80", "example.org", "/"},
             Case{"https://example.org/a?b=c", true, "example.org", "443", "example.org", "/a?b=c"},
             Case{"ws://[::1]:8080/ws?token=t", false, "::1", "8080", "[::1]:8080", "/ws?token=t"},
             Case{"wss://127.0.0.1/ws", true, "127.0.0.1", "443", "127.0.0.1", "/ws"},
         }) {
        const auto t = client::parse_target(c.url);
        ASSERT_TRUE(t) << c.url;
        EXPECT_EQ(t->tls, c.tls) << c.url;
        EXPECT_EQ(t->host, c.host) << c.url;
        EXPECT_EQ(t->port, c.port) << c.url;
        EXPECT_EQ(t->host_header, c.host_header) << c.url;
        EXPECT_EQ(t->path_and_query, c.path) << c.url;
    }
    // The same words end the "request failed: " text that transport_failure_test.cpp expects for
    // an ftp address.
    EXPECT_EQ(client::parse_target("ftp://example.org/").error(), "unsupported URL scheme: ftp");
    EXPECT_TRUE(client::is_ip_literal("::1"));
    EXPECT_FALSE(client::is_ip_literal("localhost"));
}

class LookUp : public ::testing::Test {
protected:
    // Runs one lookup to its end on `io`. The limit becomes a fixed point in time when the lookup
    // starts; `url` must parse, since the target is taken unchecked.
    std::expected<Endpoints, std::string> look_up(std::string_view url, std::chrono::steady_clock::duration limit,
                                                 client::Resolve resolve = {}) {
        std::optional<std::expected<Endpoints, std::string>> result;
        auto target = *client::parse_target(url);
        asio::co_spawn(io, client::look_up(target, std::chrono::steady_clock::now() + limit, std::move(resolve)),
                       [&](std::exception_ptr, std::expected<Endpoints, std::string> r) { result = std::move(r); });
        // The 20 s only keep a hung lookup from blocking the tests, so each limit passed in must
        // be shorter.
        EXPECT_TRUE(run_until(io, [&] { return result.has_value(); }, 20s));
        return result.value_or(std::unexpected(std::string("no result")));
    }

    // A member, not a local of look_up, so that a lookup given up at its deadline can still finish
    // after look_up returns.
    asio::io_context io;
};

// Answers only after a long wait, as a lookup whose name server never replies.
runtime::Task<std::expected<Endpoints, std::string>> late_answer(std::string, std::string) {
    // Waits on the caller's executor, so it moves on only while the test runs `io`.
    asio::steady_timer wait(co_await asio::this_coro::executor, 300ms);
    co_await wait.async_wait(asio::use_awaitable);
    co_return std::unexpected(std::string("late"));
}

TEST_F(LookUp, ALookupThatDoesNotAnswerEndsAtTheDeadline) {
    // The deadline comes at 50 ms, well before the 300 ms answer.
    auto r = look_up("https://silent.example/", 50ms, &late_answer);
    ASSERT_FALSE(r);
    // The lookup's own error would be "late"; this text shows the deadline ended it.
    EXPECT_EQ(r.error(), "dns error: name lookup timed out");
    // The abandoned lookup ends later on its own without anyone left to tell.
    run_until(io, [] { return false; }, 400ms);
}

TEST_F(LookUp, TheSystemLookupAnswersWithinTheShippedConnectLimit) {
    const auto limit = client::HttpSettings{}.connect_timeout;
    // Stays below the 20 s look_up waits, so the deadline would be reported first.
    EXPECT_EQ(limit, std::chrono::steady_clock::duration(10s));
    auto r = look_up("http://localhost:8080/", limit);
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(r->empty());
    EXPECT_EQ(r->begin()->endpoint().port(), 8080);
}

}  // namespace
}  // namespace quorvane::testing
