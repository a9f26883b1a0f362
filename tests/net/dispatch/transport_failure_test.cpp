// A server that cannot be reached reaches the user as the network error text: the client's
// transport failures carry the words the error cleaner looks for.
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "net/dispatch/router.hpp"
#include "records/value/convex_parse.hpp"

namespace quorvane::testing {
namespace {

const std::string network_error = "Network error \u2014 check your connection and try again";

class TransportFailure : public BackendHarness {
protected:
    //! The text a task shows for the call's failure.
    std::string shown(client::ApiHandle c, std::string name) {
        client::BackendCall call{std::move(name), {}, std::move(c)};
        const client::Outcome outcome = run(client::call_backend(std::move(call)));
        EXPECT_FALSE(outcome) << "the call succeeded";
        return outcome ? std::string() : convex_parse::clean_error(outcome.error());
    }
};

TEST_F(TransportFailure, ARefusedConnectionShowsTheNetworkError) {
    // A port that was just free: nothing listens there. The client runs with its shipped limits.
    std::uint16_t port = 0;
    {
        boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        port = probe.local_endpoint().port();
    }
    auto closed = make_client("http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(shown(closed, "servers:listMyServers"), network_error);
}

TEST_F(TransportFailure, ASilentServerShowsTheNetworkErrorAtTheTimeLimit) {
    client::HttpSettings quick;
    quick.request_timeout = std::chrono::milliseconds(200);
    auto impatient = make_client(backend.base_url(), quick);
    backend.answer("GET", "/servers", fixtures::Reply::with_mode(fixtures::Reply::Mode::NoReply));
    EXPECT_EQ(shown(impatient, "servers:listMyServers"), network_error);
    backend.answer("GET", "/servers", fixtures::Reply::with_mode(fixtures::Reply::Mode::HeadThenStall));
    EXPECT_EQ(shown(impatient, "servers:listMyServers"), network_error);
}

TEST_F(TransportFailure, AHandshakeThatNeverEndsShowsTheNetworkError) {
    boost::asio::ip::tcp::acceptor mute(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    client::HttpSettings quick;
    quick.connect_timeout = std::chrono::milliseconds(200);
    auto impatient = make_client("https://127.0.0.1:" + std::to_string(mute.local_endpoint().port()), quick);
    EXPECT_EQ(shown(impatient, "servers:listMyServers"), network_error);
}

}  // namespace
}  // namespace quorvane::testing
