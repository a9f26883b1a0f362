// The guest's join through an invite, and photos sent as media streams over the session.
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "relay_server/test_relay.hpp"
#include "support.hpp"
#include "tessaloy/media.hpp"
#include "tessaloy/node.hpp"
#include "tessaloy/transport/relay_address.hpp"

namespace tessaloy {
namespace {

using namespace asio::experimental::awaitable_operators;
using test::run;
using test::text_of;


// Sets both switches, so the environment's settings can't bring back direct dialling. The base URL
// must be valid, because the result is dereferenced unchecked.
Node relay_node(const std::string& base) {
  Node node = Node::from_env();
  node.config.force_relay = true;
  node.config.try_direct = false;
  node.identity = *Identity::generate();
  return *std::move(node).with_relay(base);
}

// Reads until it has n messages or the first error. After an error the vector is shorter than n,
// so the caller's comparison shows which messages came.
Task<std::vector<AppMessage>> receive(Session& s, std::size_t n) {
  std::vector<AppMessage> out;
  while (out.size() < n) {
    auto m = co_await s.recv();
    if (!m) break;
    out.push_back(std::move(*m));
  }
  co_return out;
}

// Host and guest meet through the relay; the guest's invite has addresses that it must not dial.
TEST(Join, GuestJoinsThroughTheRelayAndSendsPhotos) {
  run([]() -> Task<void> {
    auto ex = co_await asio::this_coro::executor;
    test::TestRelay relay(ex);
    // The slash added here must be gone from the invite, which is compared with the plain base URL
    // below.
    Node host = relay_node(relay.base_url() + "/");
    Invite invite = *host.make_invite(std::chrono::seconds(60));
    EXPECT_TRUE(invite.addrs.empty());
    EXPECT_EQ(invite.relay_url, relay.base_url());
    auto listener = co_await bind_listener("127.0.0.1:0");
    invite.addrs = listener->addrs;  // a dial would reach this listener
    Node guest = relay_node(relay.base_url());
    auto guest_key = guest.identity->public_key;
    // Accept and connect have to run together, since each waits for the other's handshake
    // messages.
    auto [h, g] = co_await (host.accept_peer(invite, guest_key) && guest.connect_peer(invite));
    EXPECT_TRUE(h && g) << text_of(h) << " / " << text_of(g);
    // The ASSERT macros use a plain return, which a coroutine can't contain, so the test checks
    // with EXPECT and leaves by hand.
    if (!h || !g) co_return;
    EXPECT_EQ(g->mode(), LinkMode::Relay);
    EXPECT_EQ(g->info().remote_static, host.identity->public_key);
    EXPECT_EQ(relay.paths().size(), 2u);

    // Cut at 49,152 bytes a frame, 100,000 bytes give two whole frames and one of 1,696.
    Bytes photo(100'000);
    for (std::size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<std::uint8_t>(i * 7);
    auto sent = co_await photo_send(*g, photo, "image/png", 0, 0);
    EXPECT_TRUE(sent);
    auto empty_sent = co_await photo_send(*g, ByteView(), "image/jpeg", 4, 3);
    EXPECT_TRUE(empty_sent);
    // Seven messages: a start, three frames and an end for the first photo, then a start and an
    // end for the empty one, which has no frame. The second photo gets stream number 2.
    auto got = co_await receive(*h, 7);
    const std::vector<AppMessage> expected = {
        msg::MediaStart{1, MediaKind::Photo, 0, 0, "image/png"},
        msg::MediaFrame{1, 0, Bytes(photo.begin(), photo.begin() + 49'152)},
        msg::MediaFrame{1, 1, Bytes(photo.begin() + 49'152, photo.begin() + 98'304)},
        msg::MediaFrame{1, 2, Bytes(photo.begin() + 98'304, photo.end())},
        msg::MediaEnd{1},
        msg::MediaStart{2, MediaKind::Photo, 4, 3, "image/jpeg"},
        msg::MediaEnd{2},
    };
    EXPECT_EQ(got, expected);
    // Nobody dialled the advertised address: the accept is still waiting.
    listener->acceptor->non_blocking(true);
    ErrorCode ec;
    tcp::socket stray(ex);
    // Without blocking, accept fails with would_block when the backlog is empty. A dial by the
    // guest would have left a connection there.
    listener->acceptor->accept(stray, ec);
    EXPECT_EQ(ec, asio::error::would_block);
  });
}

TEST(Join, FailuresBeforeAndAfterEachPath) {
  run([]() -> Task<void> {
    Node guest = Node::from_env();
    guest.identity = *Identity::generate();
    guest.config.dial_timeout = std::chrono::seconds(2);

    InviteOptions expired_options;
    expired_options.ttl = std::chrono::duration<std::uint64_t>(0);
    Invite expired = *Invite::create(expired_options);
    // Set by hand to a time long past, so the outcome doesn't hang on the current second.
    expired.expires_at = 1;
    auto refused = co_await guest.connect_peer(expired);
    // A success is mapped to Io, a kind that can't match, so it fails the check without reading a
    // missing error.
    EXPECT_EQ(refused ? ErrorKind::Io : refused.error().kind, ErrorKind::InviteExpired);

    // A closed port, no relay anywhere.
    auto listener = co_await bind_listener("127.0.0.1:0");
    InviteOptions o;
    o.addrs = listener->addrs;
    // The port was free a moment ago and now has no listener, so a dial to it is refused at once.
    listener->acceptor->close();
    Invite invite = *Invite::create(o);
    auto failed = co_await guest.connect_peer(invite);
    const std::string text = text_of(failed);
    EXPECT_EQ(text.rfind("connection failed: direct dial: ", 0), 0u) << text;
    // The final error joins both roads: why the direct dial failed, then why the relay could not
    // be tried.
    EXPECT_TRUE(text.ends_with("; no relay_url in invite")) << text;

    // The relay's address can only be the node's; a bad one is refused before any connection.
    Invite bare = *Invite::create({});
    auto bad = std::move(bare).with_relay_url("gopher://x");
    EXPECT_FALSE(bad);
    auto bad_node = Node::from_env().with_relay("");
    EXPECT_FALSE(bad_node);
  });
}

}  // namespace
}  // namespace tessaloy
