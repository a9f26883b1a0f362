// A server that cannot be reached, or whose answer never comes, fails as the network with the
// cause that gives the user's line (tests/state/failure_lines_test.cpp says its words), whatever
// the transport's own words.
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "net/dispatch/router.hpp"

namespace quorvane::testing {
namespace {

using Cause = client::Failure::Cause;

class TransportFailure : public BackendHarness {
protected:
    //! The failure of a call that must fail.
    client::Failure failure_of(client::ApiHandle c, std::string name) {
        client::BackendCall call{std::move(name), {}, std::move(c)};
        const client::Outcome outcome = run(client::call_backend(std::move(call)));
        EXPECT_FALSE(outcome) << "the call succeeded";
        return outcome ? client::Failure{} : outcome.error();
    }
    //! The cause of a call's failure of the network.
    Cause cause_of(client::ApiHandle c, std::string name) {
        const client::Failure failure = failure_of(std::move(c), std::move(name));
        EXPECT_EQ(failure.kind, client::Failure::Kind::Network) << failure;
        return failure.cause;
    }
};

TEST_F(TransportFailure, ARefusedConnectionIsUnreached) {
    // A port that was just free: nothing listens there. The client runs with its shipped limits.
    std::uint16_t port = 0;
    {
        boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        port = probe.local_endpoint().port();
    }
    auto closed = make_client("http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(cause_of(closed, "servers:listMyServers"), Cause::Unreached);
}

// A request that went out whole and got no answer in time may have been acted on.
TEST_F(TransportFailure, ASilentServerLosesTheAnswerAtTheTimeLimit) {
    client::HttpSettings quick;
    quick.request_timeout = std::chrono::milliseconds(200);
    auto impatient = make_client(backend.base_url(), quick);
    backend.answer("GET", "/servers", fixtures::Reply::with_mode(fixtures::Reply::Mode::NoReply));
    EXPECT_EQ(cause_of(impatient, "servers:listMyServers"), Cause::AnswerLost);
    backend.answer("GET", "/servers", fixtures::Reply::with_mode(fixtures::Reply::Mode::HeadThenStall));
    EXPECT_EQ(cause_of(impatient, "servers:listMyServers"), Cause::AnswerLost);
}

TEST_F(TransportFailure, AHandshakeThatNeverEndsIsUnreached) {
    boost::asio::ip::tcp::acceptor mute(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    client::HttpSettings quick;
    quick.connect_timeout = std::chrono::milliseconds(200);
    auto impatient = make_client("https://127.0.0.1:" + std::to_string(mute.local_endpoint().port()), quick);
    EXPECT_EQ(cause_of(impatient, "servers:listMyServers"), Cause::Unreached);
}

// A TLS failure that is no trouble of the network (trusted certificates that cannot be read)
// never went out, and keeps the whole text the TLS layer gave, its closing parenthesis too: the
// user reads it as it is.
TEST_F(TransportFailure, ACertificateErrorIsNotSentAndKeepsItsWholeText) {
    client::HttpSettings broken;
    broken.extra_ca_pem = "-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n";
    const client::Failure failure = failure_of(make_client("https://127.0.0.1:1", broken), "servers:listMyServers");
    EXPECT_EQ(failure.kind, client::Failure::Kind::Network) << failure;
    EXPECT_EQ(failure.cause, Cause::NotSent);
    EXPECT_NE(failure.text.find("TLS setup failed: "), std::string::npos) << failure.text;
    EXPECT_TRUE(failure.text.ends_with(")")) << failure.text;  // the TLS layer names its library in parentheses
}

// A failure says what happened as its kind (a live list pauses on RateLimited) and, for one of
// the network, its cause, and keeps its text for the log; a refusal carries its status and the
// server's message, and says whether it refuses a banned account.
TEST_F(TransportFailure, EachFailureNamesItsKindAndKeepsItsText) {
    using Kind = client::Failure::Kind;
    using Cause = client::Failure::Cause;
    std::uint16_t free_port = 0;
    {
        boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        free_port = probe.local_endpoint().port();
    }
    const auto unreachable = make_client("http://127.0.0.1:" + std::to_string(free_port));
    struct Case {
        std::string name;
        std::optional<fixtures::Reply> reply;  // how GET /friends answers; none: the route as it is
        client::ApiHandle client;
        std::string function;
        api::BackendObject args;
        Kind kind;
        std::string text;  // the whole text, or its start when it ends in "…"
        unsigned status;
        std::string message;
        Cause cause = Cause::None;
        bool banned = false;
    };
    const Case cases[] = {
        {"429", fixtures::Reply::text(429, "slow down"), api, "friends:listFriends", {}, Kind::RateLimited,
         "429: slow down", 429, "slow down"},
        {"503", fixtures::Reply::text(503, "down"), api, "friends:listFriends", {}, Kind::Refused, "503: down", 503,
         "down"},
        {"400", fixtures::Reply::text(400, "429 of them"), api, "friends:listFriends", {}, Kind::Refused,
         "400: 429 of them", 400, "429 of them"},
        {"409 as JSON", fixtures::Reply::json({{"error", "Voice room is full"}}, 409), api, "friends:listFriends", {},
         Kind::Refused, "409: Voice room is full", 409, "Voice room is full"},
        {"not JSON", fixtures::Reply::text(200, "<html>"), api, "friends:listFriends", {}, Kind::BadReply,
         "bad json: …", 0, ""},
        {"no server", std::nullopt, unreachable, "friends:listFriends", {}, Kind::Network, "request failed: …", 0, "",
         Cause::Unreached},
        {"answer lost", fixtures::Reply::with_mode(fixtures::Reply::Mode::HeadThenClose), api, "friends:listFriends", {},
         Kind::Network, "read failed: …", 0, "", Cause::AnswerLost},
        {"no such scheme", std::nullopt, make_client("ftp://127.0.0.1:1"), "friends:listFriends", {}, Kind::Network,
         "request failed: unsupported URL scheme: ftp", 0, "", Cause::NotSent},
        {"banned", fixtures::Reply::json({{"error", "This account is banned"}}, 403), api, "friends:listFriends", {},
         Kind::Refused, "403: This account is banned", 403, "This account is banned", Cause::None, true},
        {"a ban named by a server error", fixtures::Reply::json({{"banned", true}}, 500), api, "friends:listFriends",
         {}, Kind::Refused, "500: This account is banned", 500, "This account is banned"},
        {"forbidden", fixtures::Reply::json({{"error", "Not yours"}}, 403), api, "friends:listFriends", {},
         Kind::Refused, "403: Not yours", 403, "Not yours"},
        {"unknown function", std::nullopt, api, "friends:nope", {}, Kind::Local, "unmapped path friends:nope", 0, ""},
        {"unknown module", std::nullopt, api, "nope:listFriends", {}, Kind::Local, "unmapped path nope:listFriends", 0,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clear_answers();
        if (c.reply) backend.answer("GET", "/friends", *c.reply);
        client::BackendCall call{c.function, c.args, c.client};
        const client::Outcome outcome = run(client::call_backend(std::move(call)));
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().kind, c.kind) << outcome.error();
        if (c.text.ends_with("…")) {
            const std::string start = c.text.substr(0, c.text.size() - std::string("…").size());
            EXPECT_TRUE(outcome.error().text.starts_with(start)) << outcome.error();
        } else {
            EXPECT_EQ(outcome.error().text, c.text);
        }
        EXPECT_EQ(outcome.error().status, c.status);
        EXPECT_EQ(outcome.error().message, c.message);
        EXPECT_EQ(outcome.error().cause, c.cause) << outcome.error();
        EXPECT_EQ(outcome.error().banned, c.banned) << outcome.error();
    }
}

}  // namespace
}  // namespace quorvane::testing
