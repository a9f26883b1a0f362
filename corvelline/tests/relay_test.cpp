// The relay transport against our own test relay and against an independent one written with
// python3-websockets, and the host's accept through the relay and in the direct-or-relay race.
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>

#include "relay_server/test_relay.hpp"
#include "support.hpp"
#include "tessaloy/handshake.hpp"
#include "tessaloy/log.hpp"
#include "tessaloy/node.hpp"
#include "tessaloy/transport/relay.hpp"
#include "tessaloy/transport/relay_address.hpp"

namespace tessaloy {
namespace {

using namespace asio::experimental::awaitable_operators;
using test::RelayMessage;
using test::run;
using test::text_of;

// Clients that share this room and token meet in one room. TokenNeverLogged searches the log for
// the same token, so it has to be a string that would not turn up there by chance.
const std::string room = "room_relay_01";
const std::string token = "token_relay_000001";


// Suspends just this coroutine; a blocking sleep would hold up the relay and the clients that
// share its thread.
Task<void> sleep_for(Duration d) {
  asio::steady_timer t(co_await asio::this_coro::executor, d);
  co_await t.async_wait(asio::use_awaitable);
}

// Collects exactly n bytes unless the stream ends or fails first. A single read may bring less, so
// got marks where the next one continues. An error and an end look alike to the caller: the result
// is shorter than n.
Task<Bytes> read_n(ByteStream& s, std::size_t n) {
  Bytes out(n);
  std::size_t got = 0;
  while (got < n) {
    IoResult r = co_await s.read_some(asio::buffer(out.data() + got, n - got));
    if (r.ec || r.n == 0) break;
    got += r.n;
  }
  out.resize(got);
  co_return out;
}

// Continues after partial writes until everything is taken. The data is held by reference, so
// callers keep it in a named variable until the coroutine has finished.
Task<bool> write_all(ByteStream& s, const Bytes& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    IoResult r = co_await s.write_some(asio::buffer(data.data() + done, data.size() - done));
    if (r.ec) co_return false;
    done += r.n;
  }
  co_return true;
}

// Both connections have to be started together, because each one waits for its peer: awaiting the
// first alone would run into its ten-second limit. The address is taken by value and so lives in
// this coroutine while both are under way.
Task<std::pair<Result<std::shared_ptr<RelayStream>>, Result<std::shared_ptr<RelayStream>>>> meet(std::string base) {
  auto both = connect_relay(std::chrono::seconds(10), base, room, token) &&
              connect_relay(std::chrono::seconds(10), base, room, token);
  auto [a, b] = co_await std::move(both);
  co_return std::pair{std::move(a), std::move(b)};
}

// Two clients of one room exchange a byte stream; writes are cut into messages of at most 64 KiB.
Task<void> exchange_through(std::string base) {
  auto [a, b] = co_await meet(base);
  EXPECT_TRUE(a && b) << text_of(a) << " / " << text_of(b);
  // gtest's ASSERT macros use a plain return, which a coroutine may not contain, so the coroutines
  // here check with EXPECT and leave with co_return.
  if (!a || !b) co_return;
  Bytes big(200'000);
  // 13 is odd, so the pattern passes through all 256 byte values before it repeats, and a lost or
  // added byte shifts the rest and shows in the comparison.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 13);
  auto sending = write_all(**a, big);
  auto reading = read_n(**b, big.size());
  // Writer and reader run side by side. Awaiting the write alone could block for good once the
  // buffers on the way are full and nobody reads.
  auto [sent, got] = co_await (std::move(sending) && std::move(reading));
  EXPECT_TRUE(sent);
  EXPECT_EQ(got, big);
  Bytes back = {'o', 'k'};
  co_await write_all(**b, back);
  auto answer = co_await read_n(**a, 2);
  EXPECT_EQ(answer, back);
}

TEST(Relay, ByteStreamThroughOurRelay) {
  run([]() -> Task<void> {
    test::TestRelay relay(co_await asio::this_coro::executor);
    // The added slashes must not reach the relay: the paths compared below have a single one
    // before v1.
    co_await exchange_through(relay.base_url() + "///");
    EXPECT_EQ(relay.paths(), std::vector<std::string>(2, "/v1/room/" + room + "?token=" + token));
    // With 64 KiB as the limit, 200,000 bytes need at least four messages: three full ones carry
    // 196,608 and leave 3,392. The short answer comes on top.
    for (std::size_t n : relay.binary_sizes()) EXPECT_LE(n, RELAY_SEND_BUFFER);
    EXPECT_GE(relay.binary_sizes().size(), 4u);
  });
}

TEST(Relay, ByteStreamThroughIndependentRelay) {
  test::Child relay({"/usr/bin/python3", test::script("relay.py")});
  std::string port = relay.value("PORT");
  ASSERT_FALSE(port.empty()) << "relay.py did not start";
  run([&]() -> Task<void> { co_await exchange_through("http://127.0.0.1:" + port); });
}

// A full session between a host accepting through the relay and a guest joining it.
Task<void> session_through(std::string base) {
  // The settings this test depends on are assigned after from_env, so they replace whatever it put
  // there.
  Node host = Node::from_env();
  host.config.force_relay = true;
  host.relay_url = *normalize_relay_url(base);
  host.identity = *Identity::generate();
  // The relay URL must be set before this call, since the guest takes the address, room and token
  // from the invite and from nowhere else.
  Invite invite = *host.make_invite(std::chrono::seconds(60));
  Identity guest = *Identity::generate();
  // The coroutine works on references captured by the lambda, so the lambda is a named local that
  // outlives it.
  auto joining = [&]() -> Task<Result<Session>> {
    auto stream = co_await connect_relay(std::chrono::seconds(10), *invite.relay_url, invite.room_id, invite.token);
    if (!stream) co_return fail(stream.error());
    co_return co_await handshake_relay(*stream, {}, invite, guest, Role::Initiator);
  };
  // Each side waits for the other, first in the room and then in the handshake, so neither could
  // be awaited alone.
  auto [h, g] = co_await (host.accept_peer(invite, guest.public_key) && joining());
  EXPECT_TRUE(h && g) << text_of(h) << " / " << text_of(g);
  if (!h || !g) co_return;
  EXPECT_EQ(h->mode(), LinkMode::Relay);
  // The guest must have learned the host's own key, although the relay sits between them.
  EXPECT_EQ(g->info().remote_static, host.identity->public_key);
  // At 150,000 bytes the frame does not fit into one relay message of 64 KiB; it takes at least
  // three, which the host has to join into one message again. The send is awaited before anyone
  // calls recv, so the buffers on the way must hold the whole frame.
  AppMessage photo = msg::MediaFrame{1, 0, Bytes(150'000, 0x5A)};
  auto sent = co_await g->send(photo);
  EXPECT_TRUE(sent);
  auto got = co_await h->recv();
  EXPECT_TRUE(got && *got == photo);
  AppMessage text = msg::Text{"through the relay"};
  auto replied = co_await h->send(text);
  EXPECT_TRUE(replied);
  auto answer = co_await g->recv();
  EXPECT_TRUE(answer && *answer == text);
}

TEST(Relay, SessionThroughOurRelay) {
  run([]() -> Task<void> {
    test::TestRelay relay(co_await asio::this_coro::executor);
    co_await session_through(relay.base_url());
  });
}

TEST(Relay, SessionThroughIndependentRelay) {
  test::Child relay({"/usr/bin/python3", test::script("relay.py")});
  std::string port = relay.value("PORT");
  ASSERT_FALSE(port.empty()) << "relay.py did not start";
  run([&]() -> Task<void> { co_await session_through("ws://127.0.0.1:" + port); });
}

// The wait for the peer, against scripted relay greetings.
TEST(Relay, WaitForThePeer) {
  const std::string cross = "\xE2\x9D\x8C";
  struct Case {
    const char* name;
    std::vector<RelayMessage> greeting;
    const char* outcome;
    std::string first_bytes;  // what the stream yields first (the relay echoes afterwards)
  };
  // The wait passes over status lines, pings and empty binary messages. The announcement ends it
  // without becoming data, whereas "hello" or "xyz" ends it and is also the first thing read. An
  // empty text ends it too but adds no bytes, so "q" comes first. After joining, status lines are
  // still dropped while "error: data" passes as payload, which gives "error: data!".
  const Case cases[] = {
      {"status lines, then the announcement",
       {{RelayMessage::Text, "\xE2\x8F\xB3 waiting"}, {RelayMessage::Text, "waiting"},
        {RelayMessage::Text, "\xE2\x9C\x85 peer joined"}, {RelayMessage::Binary, "abc"}},
       "ok", "abc"},
      {"empty binary skipped, data is the peer", {{RelayMessage::Binary, ""}, {RelayMessage::Binary, "xyz"}}, "ok", "xyz"},
      {"ping skipped, other text is the peer", {{RelayMessage::Ping, ""}, {RelayMessage::Text, "hello"}}, "ok", "hello"},
      {"empty text is the peer", {{RelayMessage::Text, ""}, {RelayMessage::Binary, "q"}}, "ok", "q"},
      {"error line", {{RelayMessage::Text, cross + " room full, peer joined"}}, nullptr, ""},
      {"close", {{RelayMessage::Close, "bye"}}, "relay error: relay closed during wait: Some(CloseFrame { code: 1000, reason: \"bye\" })", ""},
      // More than the pipe holds cannot wait for a reader that does not exist yet.
      {"early payload beyond the pipe", {{RelayMessage::Binary, std::string(300'000, 'x')}},
       "relay error: early payload: larger than the pipe buffer", ""},
      {"nothing settles", {{RelayMessage::Text, "waiting"}, {RelayMessage::Ping, ""}},
       "timeout: waiting for relay peer timed out", ""},
      {"after joining: status skipped, error-looking text is data",
       {{RelayMessage::Text, "peer joined"}, {RelayMessage::Text, "waiting"}, {RelayMessage::Text, "error: data"},
        {RelayMessage::Binary, "!"}},
       "ok", "error: data!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run([&]() -> Task<void> {
      auto ex = co_await asio::this_coro::executor;
      // With pair set to false the relay adds no lines of its own, so the client sees the scripted
      // greeting and then its own echo.
      test::RelayScript script{c.greeting, false};
      test::TestRelay relay(ex, script);
      // The 300 ms matter to the row where nothing settles, which has to run into the timeout; the
      // greetings of the other rows decide the outcome themselves.
      auto stream = co_await connect_relay(std::chrono::milliseconds(300), relay.base_url(), room, token);
      // A null outcome stands for an error that quotes the greeting. That line also contains "peer
      // joined", so the client has to test for an error before it tests for the announcement.
      std::string expected = c.outcome ? c.outcome : "relay error: relay error status: " + c.greeting[0].data;
      EXPECT_EQ(text_of(stream), expected);
      if (!stream) co_return;
      // Asks for just the expected number of bytes, because the stream stays open and a read up to
      // its end would not return.
      auto first = co_await read_n(**stream, c.first_bytes.size());
      EXPECT_EQ(std::string(first.begin(), first.end()), c.first_bytes);
    });
  }
}

TEST(Relay, AddressesRefusedBeforeAnyConnection) {
  struct Case { const char* base; const char* error; };
  const Case cases[] = {
      // The room token would cross the network in clear.
      {"ws://192.0.2.1:9", "relay error: websocket connect: unencrypted ws:// relay refused for 192.0.2.1"},
      {"http://192.0.2.1", "relay error: websocket connect: unencrypted ws:// relay refused for 192.0.2.1"},
      {"wss://relay.example:99999", "relay error: bad request: invalid port"},
      {"gopher://x", "invalid invite: unsupported relay URL scheme in `gopher://x` (use ws/wss/http/https or bare host)"},
      {"wss://no-such-host.invalid", "relay error: websocket connect: "},
  };
  for (const auto& c : cases) {
    auto r = run([&]() -> Task<std::string> {
      auto stream = co_await connect_relay(std::chrono::seconds(1), c.base, room, token);
      co_return text_of(stream);
    });
    // Compares the beginning only, since the reason a lookup failed is worded by the system.
    EXPECT_TRUE(r.starts_with(c.error)) << r;
  }
}

TEST(Relay, TokenNeverLogged) {
  std::vector<LogEvent> events;
  // The sink refers to a local vector, so it has to be removed before this test returns.
  set_log_sink([&](const LogEvent& e) { events.push_back(e); });
  run([]() -> Task<void> {
    auto ex = co_await asio::this_coro::executor;
    test::RelayScript script{{{RelayMessage::Text, "peer joined"}}, false};
    test::TestRelay relay(ex, script);
    auto stream = co_await connect_relay(std::chrono::seconds(1), relay.base_url(), room, token);
    EXPECT_TRUE(stream);
  });
  set_log_sink(nullptr);
  bool connecting = false;
  for (const auto& e : events) {
    for (const auto& [k, v] : e.fields) EXPECT_EQ(v.find(token), std::string::npos) << e.message;
    // Without this event the search for the token could pass on an empty log. The logged address
    // must end with the room, which means that the query holding the token was cut off.
    if (e.message == "connecting to relay") connecting = e.fields[0].second.ends_with("/v1/room/" + room);
  }
  EXPECT_TRUE(connecting);
}

TEST(Relay, DroppingTheStreamClosesTheWebSocket) {
  run([]() -> Task<void> {
    auto ex = co_await asio::this_coro::executor;
    test::RelayScript script{{{RelayMessage::Text, "peer joined"}}, false};
    test::TestRelay relay(ex, script);
    {
      // The stream is destroyed at the end of this inner scope while the relay is still running.
      // Nobody closes it explicitly, so the close has to follow from dropping the last reference.
      auto stream = co_await connect_relay(std::chrono::seconds(1), relay.base_url(), room, token);
      EXPECT_TRUE(stream);
    }
    // The close reaches the relay some time after the stream is gone, so this polls for up to 50
    // times 10 ms. The relay counts proper closes only, so 1 also rules out a connection that just
    // broke off.
    for (int i = 0; i < 50 && relay.closes_seen() == 0; ++i) co_await sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(relay.closes_seen(), 1);
  });
}

// When the peer leaves, the relay closes this side too: the caller reads what came before and
// then the end of the stream, without having to write first.
TEST(Relay, ThePeerLeavingEndsTheStreamForAReaderThatNeverWrites) {
  run([]() -> Task<void> {
    test::TestRelay relay(co_await asio::this_coro::executor);
    auto [a, b] = co_await meet(relay.base_url());
    EXPECT_TRUE(a && b) << text_of(a) << " / " << text_of(b);
    if (!a || !b) co_return;
    Bytes last = {'b', 'y', 'e'};
    EXPECT_TRUE(co_await write_all(**a, last));
    EXPECT_EQ(co_await read_n(**b, 3), last);
    // Resets the shared_ptr inside the Result, not the Result itself. The relay sees the
    // connection end and queues a Close for the other client.
    a->reset();  // the peer goes
    auto reading = read_n(**b, 1);
    // The timer turns a missing end into a failure instead of a hang. Index 0 means that the read
    // finished first, and it must come back empty: one byte was asked for and the stream ended
    // without it.
    auto both = std::move(reading) || sleep_for(std::chrono::seconds(5));
    auto ended = co_await std::move(both);
    EXPECT_EQ(ended.index(), 0u) << "still open 5 s after the peer left";
    if (ended.index() == 0) {
      EXPECT_TRUE(std::get<0>(ended).empty());
    }
  });
}

// Direct-or-relay race: a guest that connects directly wins while the relay branch still waits.
TEST(AcceptRace, DirectGuestWinsWhileRelayWaits) {
  run([]() -> Task<void> {
    test::TestRelay relay(co_await asio::this_coro::executor);
    auto host = co_await Node::bind("127.0.0.1:0");
    host->relay_url = relay.base_url();
    host->identity = *Identity::generate();
    Invite invite = *host->make_invite(std::chrono::seconds(60));
    auto guest = [&]() -> Task<Result<Session>> {
      // Gives the host time to reach the relay first, so that the direct guest arrives while the
      // relay branch is already waiting.
      co_await sleep_for(std::chrono::milliseconds(100));
      auto stream = co_await dial_direct(invite.addrs, std::chrono::seconds(3));
      if (!stream) co_return fail(stream.error());
      co_return co_await handshake_tcp(*stream, {}, invite, std::nullopt, Role::Initiator);
    };
    // The guest passes nullopt as well, so this session is set up without an identity on either
    // side.
    host->identity.reset();
    auto [h, g] = co_await (host->accept_peer(invite) && guest());
    EXPECT_TRUE(h && g) << text_of(h) << " / " << text_of(g);
    if (h) {
      EXPECT_EQ(h->mode(), LinkMode::Direct);
    }
    // Leaves the losing relay branch up to half a second to close. The single path shows that the
    // host did go to the relay and that the guest did not.
    for (int i = 0; i < 50 && relay.closes_seen() == 0; ++i) co_await sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(relay.paths().size(), 1u);
  });
}

// A stranger's connection that fails the handshake ends nothing: the host goes on accepting, and
// the guest who comes next gets the session, in the race and on the direct-only path alike.
TEST(AcceptRace, AStrayConnectionDoesNotEndTheAccept) {
  for (const bool with_relay : {true, false}) {
    run([with_relay]() -> Task<void> {
      test::TestRelay relay(co_await asio::this_coro::executor);
      auto host = co_await Node::bind("127.0.0.1:0");
      if (with_relay) host->relay_url = relay.base_url();
      host->config.accept_timeout = std::chrono::seconds(10);  // a failure ends, not hangs
      Invite invite = *host->make_invite(std::chrono::seconds(60));
      // Confirms that the two rounds really differ: the invite names a relay just when the host
      // was given one.
      EXPECT_EQ(invite.relay_url.has_value(), with_relay);
      auto strays_then_guest = [&]() -> Task<Result<Session>> {
        // One sends junk where the handshake belongs, one connects and closes at once.
        {
          auto stream = co_await dial_direct(invite.addrs, std::chrono::seconds(3));
          // Read as a big-endian number, the first four bytes give 48, the count of bytes that
          // follow. The junk thus looks like a complete frame with a length in front, and the host
          // need not wait for more before it fails.
          Bytes junk(52, 7);
          junk[0] = junk[1] = junk[2] = 0;
          junk[3] = 48;
          co_await write_all(**stream, junk);
          // Keeps the connection open for a while, so that the host meets the junk and not just a
          // disconnect.
          co_await sleep_for(std::chrono::milliseconds(200));
        }
        { auto closed = co_await dial_direct(invite.addrs, std::chrono::seconds(3)); }
        // Lets the host deal with the closed connection before the real guest dials.
        co_await sleep_for(std::chrono::milliseconds(200));
        auto stream = co_await dial_direct(invite.addrs, std::chrono::seconds(3));
        if (!stream) co_return fail(stream.error());
        co_return co_await handshake_tcp(*stream, {}, invite, std::nullopt, Role::Initiator);
      };
      auto [h, g] = co_await (host->accept_peer(invite) && strays_then_guest());
      EXPECT_TRUE(h && g) << with_relay << ": " << text_of(h) << " / " << text_of(g);
      if (h) {
        EXPECT_EQ(h->mode(), LinkMode::Direct);
      }
    });
  }
}

// After a stray connection the accept still ends at its deadline.
TEST(AcceptRace, AStrayConnectionLeavesTheDeadline) {
  run([]() -> Task<void> {
    auto host = co_await Node::bind("127.0.0.1:0");
    // Long enough for the stray to connect, send its junk and leave after 100 ms, so the deadline
    // falls when the host is back to waiting.
    host->config.accept_timeout = std::chrono::milliseconds(600);
    Invite invite = *host->make_invite(std::chrono::seconds(60));
    auto stray = [&]() -> Task<void> {
      auto stream = co_await dial_direct(invite.addrs, std::chrono::seconds(3));
      Bytes junk(52, 7);
      junk[0] = junk[1] = junk[2] = 0;
      junk[3] = 48;
      co_await write_all(**stream, junk);
      co_await sleep_for(std::chrono::milliseconds(100));
    };
    // stray() returns nothing, so the combined await yields the accept result alone and not a
    // pair.
    auto h = co_await (host->accept_peer(invite) && stray());
    // The text must be that of the accept's own timeout; the stray's failed handshake must not
    // surface as the result.
    EXPECT_EQ(text_of(h), "timeout: accept timed out");
  });
}

}  // namespace
}  // namespace tessaloy
