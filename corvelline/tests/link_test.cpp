// Frames on a stream, the Noise handshake, the secure session, direct TCP and the host's accept,
// over in-memory pipes and loopback TCP.
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <cstdlib>

#include "support.hpp"
#include "tessaloy/deadline.hpp"
#include "tessaloy/framing.hpp"
#include "tessaloy/handshake.hpp"
#include "tessaloy/node.hpp"
#include "tessaloy/transport/pipe.hpp"

namespace tessaloy {
namespace {

using namespace asio::experimental::awaitable_operators;
using test::run;
using test::text_of;

// Room and token are fixed, so two separate calls give invites with the same pre-shared key, even
// if their expiry differs by a second. Passing another token is how a test makes the keys differ.
Invite invite_for(std::optional<Key32> host_pk = std::nullopt, std::string token = "token_test_000001") {
  InviteOptions o;
  o.room_id = "room_test_01";
  o.token = token;
  o.host_pk = host_pk;
  return *Invite::create(o);
}

AppMessage text_msg(std::string t) { return msg::Text{std::move(t)}; }
AppMessage ping_abc() { return msg::Ping{{0x61, 0x62, 0x63}}; }


// The timer lives in the coroutine's frame. When a race abandons this task, the wait is cancelled
// and ends with an exception, which the race operator absorbs.
Task<void> sleep_for(Duration d) {
  asio::steady_timer t(co_await asio::this_coro::executor, d);
  co_await t.async_wait(asio::use_awaitable);
}

// The session's reader takes many frames from one read and frames split across reads alike,
// with read_wire_frame's checks and errors.
TEST(WireFrames, BufferedReaderSplitsAndJoinsReads) {
  run([]() -> Task<void> {
    auto [a, b] = make_pipe(co_await asio::this_coro::executor);
    FrameReader frames(4 + MAX_WIRE_FRAME);  // the smallest buffer: a full frame's bytes move to its front
    Bytes wire;
    // Covers a short frame, an empty one, two of the greatest length and a single byte: 131,074
    // body bytes plus five 4-byte lengths, 131,094 in total.
    const std::size_t sizes[] = {3, 0, 65535, 65535, 1};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
      put_be<std::uint32_t>(wire, static_cast<std::uint32_t>(sizes[i]));
      for (std::size_t k = 0; k < sizes[i]; ++k) wire.push_back(static_cast<std::uint8_t>(i + k));
    }
    auto send = write_all_bytes(*a, wire);
    // Nothing reads until this write is done, so the pipe has to hold the whole run of frames.
    auto sent = co_await std::move(send);
    EXPECT_TRUE(sent);
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
      auto body = co_await frames.next(*b, 65535);
      EXPECT_TRUE(body && body->size() == sizes[i]) << i;
      if (body && !body->empty()) {
        EXPECT_EQ((*body)[0], static_cast<std::uint8_t>(i));
        // Byte k of frame i is i + k modulo 256, so both ends of a body show whether it was cut at
        // the right place. Frame 2 ends with 2 + 65,534 = 65,536, that is 0.
        EXPECT_EQ(body->back(), static_cast<std::uint8_t>(i + sizes[i] - 1));
      }
    }
    Bytes header;
    // The length alone is sent. The refusal must come from the header, without waiting for a body
    // that won't arrive.
    put_be<std::uint32_t>(header, 65600);
    co_await a->write_some(asio::buffer(header));
    auto refused = co_await frames.next(*b, 65535);
    EXPECT_EQ(text_of(refused), "framing error: incoming wire frame length 65600 exceeds max 65535");

    // A new reader, because the first one has already taken the refused length into its buffer.
    // This one starts at the bytes written next, a length of 10 followed by one byte, and then
    // meets the end of the stream.
    FrameReader cut;
    Bytes partial;
    put_be<std::uint32_t>(partial, 10);
    partial.push_back(1);
    co_await a->write_some(asio::buffer(partial));
    a->close();
    auto ended = co_await cut.next(*b, 65535);
    EXPECT_EQ(text_of(ended), "io error: unexpected end of file");
  });
}

TEST(WireFrames, LimitsAndEmptyFrames) {
  run([]() -> Task<void> {
    auto [a, b] = make_pipe(co_await asio::this_coro::executor);
    auto zero = co_await write_wire_frame(*a, ByteView(), 65535);
    EXPECT_TRUE(zero);
    std::array<std::uint8_t, 4> raw{};
    auto n = co_await b->read_some(asio::buffer(raw));
    EXPECT_EQ(n.n, 4u);
    // An empty frame is still a frame: its four length bytes go out as zeros, and the reader
    // returns an empty body for it and no error.
    EXPECT_EQ(raw, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    co_await write_wire_frame(*a, ByteView(), 65535);
    auto empty = co_await read_wire_frame(*b, 65535);
    EXPECT_TRUE(empty && empty->empty());

    Bytes big(65536);
    {
      auto awaited1 = co_await write_wire_frame(*a, big, 65535);
      EXPECT_EQ(text_of(awaited1), "framing error: wire frame 65536 exceeds max 65535");
    }
    // The limit passed by the caller is 70,000, which would allow this frame. A second, fixed
    // maximum applies whatever the caller passes.
    Bytes bigger(65600);
    EXPECT_EQ(text_of(co_await write_wire_frame(*a, bigger, 70000)),
              "framing error: wire frame exceeds Noise-related maximum");

    Bytes header;
    put_be<std::uint32_t>(header, 65600);
    co_await a->write_some(asio::buffer(header));
    EXPECT_EQ(text_of(co_await read_wire_frame(*b, 65535)),
              "framing error: incoming wire frame length 65600 exceeds max 65535");

    Bytes partial;
    put_be<std::uint32_t>(partial, 10);
    partial.push_back(1);
    co_await a->write_some(asio::buffer(partial));
    a->close();
    auto early = co_await read_wire_frame(*b, 65535);
    EXPECT_EQ(text_of(early), "io error: unexpected end of file");
  });
}

// Keeps both results, since in several cases one side succeeds while the other fails and the test
// must see each.
struct Peers {
  Result<Session> guest;
  Result<Session> host;
};

// Guest (initiator) and host (responder) on the two ends of a pipe.
Task<Peers> handshake_pair(Invite guest_invite, Invite host_invite, std::optional<Identity> guest_id,
                           std::optional<Identity> host_id, std::optional<Key32> expected = std::nullopt,
                           HandshakeSettings settings = {}) {
  // The mode is a label here: both ends are in memory and no relay runs.
  auto [a, b] = make_pipe(co_await asio::this_coro::executor);
  // Both sides must run at once to answer each other. A failed handshake is returned as a Result
  // and not thrown, so it does not cancel the other side, and both outcomes can be read.
  auto both = handshake_stream(a, LinkMode::Relay, settings, guest_invite, guest_id, Role::Initiator) &&
              handshake_stream(b, LinkMode::Relay, settings, host_invite, host_id, Role::Responder, expected);
  auto [g, h] = co_await std::move(both);
  co_return Peers{std::move(g), std::move(h)};
}

TEST(Handshake, Outcomes) {
  // The stranger stands for the wrong key in two ways: pinned in the invite, to be refused by the
  // guest, and as the expected guest, to be refused by the host.
  Identity guest = *Identity::generate(), host = *Identity::generate(), stranger = *Identity::generate();
  Invite plain = invite_for(), pinned = invite_for(host.public_key), wrong_pin = invite_for(stranger.public_key);
  Invite other_token = invite_for(std::nullopt, "token_test_000002");
  Invite expired = plain;
  expired.expires_at = 1;
  struct Case {
    const char* name;
    Invite guest_invite, host_invite;
    std::optional<Identity> guest_id, host_id;
    std::optional<Key32> expected;
    const char* guest_result;
    const char* host_result;
  };
  // The protocol decides who notices a wrong pre-shared key. In NNpsk0 the key enters with the
  // first message, so the host fails there and the guest, waiting for an answer, sees the stream
  // end. In XXpsk3 it enters with the third message, which the guest writes last: the guest
  // reports ok and the host fails to read it.
  const Case cases[] = {
      {"identities", pinned, pinned, guest, host, std::nullopt, "ok", "ok"},
      {"anonymous", plain, plain, {}, {}, std::nullopt, "ok", "ok"},
      {"anonymous ignores host_pk", pinned, pinned, {}, {}, std::nullopt, "ok", "ok"},
      {"psk differs, anonymous", plain, other_token, {}, {}, std::nullopt, "io error", "crypto error: hs read: "},
      {"psk differs, identities", plain, other_token, guest, host, std::nullopt, "ok", "crypto error: hs read: "},
      {"one side without identity", plain, plain, guest, {}, std::nullopt, "io error", "crypto error: hs read: "},
      {"host key differs from invite", wrong_pin, wrong_pin, guest, host, std::nullopt,
       "identity error: remote static key does not match invite host_pk", "ok"},
      {"host expects this guest", pinned, pinned, guest, host, guest.public_key, "ok", "ok"},
      // The guest writes the last handshake message and finishes; its session sees the stream end.
      {"host expects another guest", pinned, pinned, guest, host, stranger.public_key, "ok",
       "identity error: remote static key does not match the expected peer key"},
      {"host expects a key, guest anonymous", plain, plain, {}, {}, stranger.public_key, "ok",
       "identity error: remote static key does not match the expected peer key"},
      {"expired", expired, expired, guest, host, std::nullopt, "invite expired at unix 1", "invite expired at unix 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run([&]() -> Task<void> {
      Peers p = co_await handshake_pair(c.guest_invite, c.host_invite, c.guest_id, c.host_id, c.expected);
      // Results are compared by their beginning, so a table entry may leave out the details that
      // follow the kind of error.
      EXPECT_TRUE(text_of(p.guest).starts_with(c.guest_result)) << text_of(p.guest);
      EXPECT_TRUE(text_of(p.host).starts_with(c.host_result)) << text_of(p.host);
      if (p.guest && p.host) {
        const SessionInfo &g = p.guest->info(), &h = p.host->info();
        EXPECT_EQ(g.handshake_hash, h.handshake_hash);
        EXPECT_EQ(g.uses_identity, c.guest_id.has_value());
        // In the anonymous cases there are no static keys, and these lines then compare two empty
        // values.
        EXPECT_EQ(g.remote_static, h.local_static);
        EXPECT_EQ(h.remote_static, g.local_static);
      }
    });
  }
}

// Our responder against a hand-driven initiator: the frames have the sizes of the protocol.
TEST(Handshake, FrameSizesOnTheWire) {
  for (bool identity : {true, false}) {
    run([identity]() -> Task<void> {
      auto [a, b] = make_pipe(co_await asio::this_coro::executor);
      Invite invite = invite_for();
      Identity host = *Identity::generate(), guest = *Identity::generate();
      // Creating the task doesn't start it. The responder begins to run when it is awaited
      // together with the driver below.
      auto responder = handshake_stream(b, LinkMode::Relay, {}, invite, identity ? std::optional(host) : std::nullopt,
                                        Role::Responder);
      // Records the size of each handshake message, written or read, in the order they cross the
      // pipe. Writing and reading go by whose turn the handshake state says it is, so the same
      // loop serves the three-message and the two-message protocol.
      auto drive = [&]() -> Task<std::vector<std::size_t>> {
        noise::HandshakeOptions o;
        o.protocol_name = std::string(identity ? PROTOCOL_IDENTITY : PROTOCOL_NO_IDENTITY);
        o.initiator = true;
        o.psk = derive_psk(invite);
        if (identity) o.static_private = guest.private_key;
        auto hs = *noise::HandshakeState::create(o);
        std::vector<std::size_t> sizes;
        while (!hs.is_finished()) {
          if (hs.is_my_turn()) {
            auto m = *hs.write_message({});
            sizes.push_back(m.size());
            co_await write_wire_frame(*a, m, 65535);
          } else {
            auto f = co_await read_wire_frame(*a, 65535);
            sizes.push_back(f->size());
            EXPECT_TRUE(hs.read_message(*f));
          }
        }
        co_return sizes;
      };
      auto [session, sizes] = co_await (std::move(responder) && drive());
      EXPECT_TRUE(session);
      // An ephemeral key is 32 bytes, an encrypted static key 32 + 16, and an encrypted empty
      // payload is a 16-byte tag. So XXpsk3 gives 32 + 16 = 48, then 32 + 48 + 16 = 96, then 48 +
      // 16 = 64, and both NNpsk0 messages are 32 + 16 = 48.
      EXPECT_EQ(sizes, (identity ? std::vector<std::size_t>{48, 96, 64} : std::vector<std::size_t>{48, 48}));
    });
  }
}

TEST(Handshake, SilentPeerTimesOut) {
  auto r = run([]() -> Task<std::string> {
    // The other end stays open and unused for the whole test, so the responder meets silence and
    // not the end of the stream.
    auto [a, b] = make_pipe(co_await asio::this_coro::executor);
    HandshakeSettings s;
    s.handshake_timeout = std::chrono::milliseconds(200);
    auto session = co_await handshake_stream(b, LinkMode::Relay, s, invite_for(), std::nullopt, Role::Responder);
    co_return text_of(session);
  });
  EXPECT_EQ(r, "timeout: noise handshake timed out");
}

// Two connected sessions over a pipe.
Task<std::pair<Session, Session>> session_pair(HandshakeSettings settings = {}) {
  // Both handshakes must succeed, since the results are dereferenced unchecked. The same settings
  // go to both sides, so a limit or timeout given here holds in both directions.
  Identity g = *Identity::generate(), h = *Identity::generate();
  Peers p = co_await handshake_pair(invite_for(), invite_for(), g, h, std::nullopt, settings);
  co_return std::pair{std::move(*p.guest), std::move(*p.host)};
}

TEST(Session, PingIsAnsweredAndRekeyKeepsBothSidesInStep) {
  run([]() -> Task<void> {
    auto [a, b] = co_await session_pair();
    {
      auto awaited2 = co_await a.send(ping_abc());
      EXPECT_TRUE(awaited2);
    }
    {
      auto awaited3 = co_await a.send(text_msg("after ping"));
      EXPECT_TRUE(awaited3);
    }
    // Reading the text makes the receiver pass over the ping that came before it. The pong then
    // waits for the next receive on the sending side.
    auto first = co_await b.recv();  // the ping was answered, not returned
    EXPECT_EQ(*first, AppMessage(msg::Text{"after ping"}));
    auto pong = co_await a.recv();
    EXPECT_EQ(*pong, AppMessage(msg::Pong{{0x61, 0x62, 0x63}}));

    // Three rounds, so that later rekeys start from keys that were themselves rekeyed. The reply
    // checks that the other direction still opens after the change.
    for (int round = 0; round < 3; ++round) {
      {
        auto awaited4 = co_await a.send(AppMessage(msg::Rekey()));
        EXPECT_TRUE(awaited4);
      }
      {
        auto awaited5 = co_await a.send(text_msg("new keys"));
        EXPECT_TRUE(awaited5);
      }
      auto got = co_await b.recv();  // the Rekey itself is never returned
      EXPECT_EQ(*got, AppMessage(msg::Text{"new keys"}));
      {
        auto awaited6 = co_await b.send(text_msg("reply"));
        EXPECT_TRUE(awaited6);
      }
      auto reply = co_await a.recv();
      EXPECT_EQ(*reply, AppMessage(msg::Text{"reply"}));
    }
  });
}

TEST(Session, LargeMessagesAndTheLimit) {
  run([]() -> Task<void> {
    auto [a, b] = co_await session_pair();
    Bytes big(3'000'000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i % 251);
    auto sending = a.write_message(big);
    auto receiving = b.read_message();
    // Write and read are awaited together: a message this long can fill what lies between the two
    // sessions, and the writer then needs the reader to make room.
    auto [sent, got] = co_await (std::move(sending) && std::move(receiving));
    EXPECT_TRUE(sent);
    EXPECT_EQ(*got, big);

    // One byte over the hard maximum. The buffer is a named local because the message is passed by
    // reference to its bytes and must outlive the write.
    const Bytes too_long(MAX_LOGICAL_MESSAGE + 1);
    auto over = co_await a.write_message(too_long);
    EXPECT_EQ(text_of(over), "framing error: plaintext 26214401 exceeds max 26214400");
    HandshakeSettings small;
    small.max_message_size = 1000;
    auto [c, d] = co_await session_pair(small);
    EXPECT_EQ(c.max_plaintext(), 1000u);
    {
      const Bytes over_small(1001);
      auto awaited7 = co_await c.write_message(over_small);
      EXPECT_EQ(text_of(awaited7), "framing error: plaintext 1001 exceeds max 1000");
    }
    // A configured limit can lower the maximum but not raise it: the largest 64-bit value is cut
    // back to the hard limit.
    small.max_message_size = ~std::uint64_t{0};
    auto [e, f] = co_await session_pair(small);
    EXPECT_EQ(e.max_plaintext(), MAX_LOGICAL_MESSAGE);
  });
}

TEST(Session, ReceiveLimitAndPeerGone) {
  run([]() -> Task<void> {
    HandshakeSettings s;
    // Short, so that the two timeouts below cost 200 ms each.
    s.io_timeout = std::chrono::milliseconds(200);
    auto [a, b] = co_await session_pair(s);
    {
      auto waited = co_await b.wait_ready();
      EXPECT_EQ(text_of(waited), "timeout: recv timed out");
    }
    {
      auto awaited8 = co_await b.recv();
      EXPECT_EQ(text_of(awaited8), "timeout: recv timed out");
    }
    {
      // A receive that timed out is not a broken session: a message sent afterwards still arrives.
      auto awaited9 = co_await a.send(text_msg("still usable"));
      EXPECT_TRUE(awaited9);
    }
    {
      auto awaited10 = co_await b.recv();
      EXPECT_EQ(*(awaited10), AppMessage(msg::Text{"still usable"}));
    }
    { Session gone = std::move(a); }
    {
      auto waited = co_await b.wait_ready();
      // Ready means that the next receive won't have to wait, and that includes an ended stream.
      // The wait succeeds and the receive after it reports the end.
      EXPECT_TRUE(waited) << text_of(waited);
    }
    {
      auto awaited11 = co_await b.recv();
      EXPECT_EQ(text_of(awaited11), "io error: unexpected end of file");
    }
    {
      // The end of the stream is remembered, so receiving again gives the same error and does not
      // wait for the timeout.
      auto awaited12 = co_await b.recv();
      EXPECT_EQ(text_of(awaited12), "io error: unexpected end of file");
    }
  });
}

// A wait for a message raced against a short timer and abandoned again and again loses no
// message; each is received once the wait has won.
TEST(Session, AbandonedReceivesLoseNothing) {
  run([]() -> Task<void> {
    auto [a, b] = co_await session_pair();
    constexpr int count = 200;
    auto sender = [&]() -> Task<void> {
      for (int i = 0; i < count; ++i) {
        co_await a.send(text_msg(std::to_string(i)));
        // A pause of 300 microseconds after each seventh message, longer than the receiver's
        // 200-microsecond timer, so that some waits are abandoned while others succeed.
        if (i % 7 == 0) co_await sleep_for(std::chrono::microseconds(300));
      }
    };
    auto receiver = [&]() -> Task<std::vector<std::string>> {
      std::vector<std::string> got;
      while (got.size() < count) {
        asio::steady_timer t(co_await asio::this_coro::executor, std::chrono::microseconds(200));
        // The loser of the race is cancelled. That is harmless here because the wait takes no
        // message out of the session; the message is taken by the receive below, outside the race.
        auto race = b.wait_ready() || t.async_wait(asio::use_awaitable);
        auto raced = co_await std::move(race);
        // Index 0 is the wait for a message. When the timer has won, the loop starts over with a
        // new timer.
        if (raced.index() != 0) continue;
        auto received = co_await b.recv();
        if (!received) break;
        got.push_back(std::get<msg::Text>(*received).text);
      }
      co_return got;
    };
    auto got = co_await (sender() && receiver());
    std::vector<std::string> sent;
    for (int i = 0; i < count; ++i) sent.push_back(std::to_string(i));
    EXPECT_EQ(got, sent);
  });
}

// A select drops the result of a branch that finishes alongside its winner. A receive raced
// against a branch that is done at once is taken and dropped so; `wait_ready` takes nothing, and
// the receive after it gets every message in order.
TEST(Session, AWaitThatLosesARaceItFinishedTakesNoMessage) {
  run([]() -> Task<void> {
    HandshakeSettings s;
    s.io_timeout = std::chrono::seconds(2);  // a message taken by the loser is not waited for long
    auto [a, b] = co_await session_pair(s);
    constexpr int count = 50;
    // Everything is sent before the first race, so messages are on their way while the waits are
    // being abandoned.
    for (int i = 0; i < count; ++i) {
      auto sent = co_await a.send(text_msg(std::to_string(i)));
      EXPECT_TRUE(sent);
    }
    auto done_at_once = []() -> Task<void> { co_return; };
    std::vector<std::string> got;
    int races_lost = 0;
    while (got.size() < count) {
      // The left branch finishes as soon as it starts, which gives the right one the chance to
      // finish too and still have its result dropped.
      auto race = done_at_once() || b.wait_ready();
      auto raced = co_await std::move(race);
      if (raced.index() == 0) ++races_lost;
      // Waits again after the race, whichever branch won, so the receive below has something to
      // take.
      auto waited = co_await b.wait_ready();
      if (!waited) break;
      auto received = co_await b.recv();
      if (!received) break;
      got.push_back(std::get<msg::Text>(*received).text);
    }
    // Without a lost race the loop would have tested nothing but plain receives.
    EXPECT_GT(races_lost, 0);
    std::vector<std::string> sent;
    for (int i = 0; i < count; ++i) sent.push_back(std::to_string(i));
    EXPECT_EQ(got, sent);
  });
}

// The session's frames as a raw peer sees them: message numbers from 1, an empty Ping is 39 bytes.
TEST(Session, FramesOnTheWire) {
  run([]() -> Task<void> {
    auto [a, b] = make_pipe(co_await asio::this_coro::executor);
    Invite invite = invite_for();
    auto ours = handshake_stream(a, LinkMode::Relay, {}, invite, std::nullopt, Role::Initiator);
    // A hand-driven responder: it reads the first message, writes the second and then turns the
    // finished handshake into transport ciphers. With those the test opens the session's frames
    // itself.
    auto raw = [&]() -> Task<noise::TransportState> {
      noise::HandshakeOptions o;
      o.protocol_name = std::string(PROTOCOL_NO_IDENTITY);
      o.psk = derive_psk(invite);
      auto hs = *noise::HandshakeState::create(o);
      auto m1 = co_await read_wire_frame(*b, 65535);
      hs.read_message(*m1);
      co_await write_wire_frame(*b, *hs.write_message(ByteView()), 65535);
      co_return *hs.into_transport();
    };
    auto [session, transport] = co_await (std::move(ours) && raw());
    for (std::uint32_t expect_id : {1u, 2u}) {
      co_await session->send(AppMessage(msg::Ping()));
      std::array<std::uint8_t, 4> len{};
      co_await b->read_some(asio::buffer(len));
      // The body is an 18-byte fragment header and one byte of message, 19 in all, plus a 16-byte
      // tag: 35. The 4-byte length before it makes 39 on the wire.
      EXPECT_EQ(get_be<std::uint32_t>(len.data()), 35u);
      Bytes body(35);
      std::size_t got = 0;
      while (got < 35) got += (co_await b->read_some(asio::buffer(body.data() + got, 35 - got))).n;
      auto plain = transport.recv.decrypt_with_ad({}, body);
      EXPECT_EQ(plain->size(), 19u);
      // The message number stands at offset 2 of the fragment header, after the marker and flag
      // bytes.
      EXPECT_EQ(get_be<std::uint32_t>(plain->data() + 2), expect_id);
    }
    // A frame altered in transit fails to decrypt and the session goes on.
    auto sealed = *transport.send.encrypt_with_ad({}, build_fragment({1, 9, 0, 1, 1}, Bytes{0x01}));
    // Flipping one bit is enough for the tag check to fail.
    sealed[5] ^= 1;
    co_await write_wire_frame(*b, sealed, 65535);
    {
      auto awaited13 = co_await session->recv();
      EXPECT_TRUE(text_of(awaited13).starts_with("crypto error: decrypt: "));
    }
  });
}

// Frames that fail to open in the middle of a message (a payload altered, a header altered so
// that it would start another message, an early fragment altered) are reported and leave the
// message being joined as it was: the genuine fragments that follow complete it.
TEST(Session, FramesThatFailToOpenLeaveTheMessageBeingJoined) {
  run([]() -> Task<void> {
    auto [a, b] = make_pipe(co_await asio::this_coro::executor);
    Invite invite = invite_for();
    auto ours = handshake_stream(a, LinkMode::Relay, {}, invite, std::nullopt, Role::Initiator);
    auto raw = [&]() -> Task<noise::TransportState> {
      noise::HandshakeOptions o;
      o.protocol_name = std::string(PROTOCOL_NO_IDENTITY);
      o.psk = derive_psk(invite);
      auto hs = *noise::HandshakeState::create(o);
      auto m1 = co_await read_wire_frame(*b, 65535);
      hs.read_message(*m1);
      co_await write_wire_frame(*b, *hs.write_message(ByteView()), 65535);
      co_return *hs.into_transport();
    };
    auto [session, transport] = co_await (std::move(ours) && raw());
    // Five bytes short of three full payloads, so the last fragment is shorter than the others:
    // 184,261 = 2 x 61,422 + 61,417.
    Bytes message(3 * 61'422 - 5);
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i * 31 + 7);
    const auto fragments = *fragment_message(9, message, SESSION_FRAME_LIMIT);
    EXPECT_EQ(fragments.size(), 3u);
    // A forged frame is sealed under the right key and nonce and then altered in transit, so the
    // altered plaintext bytes are the ones flipped; the peer's own nonce does not move.
    struct Step { std::size_t fragment; std::vector<std::size_t> flipped; };
    // Byte 5 is the low byte of the message number and byte 9 that of the fragment index. Flipping
    // the lowest bit of both turns 9 into 8 and index 1 into 0, a header that looks like the start
    // of a new message. The genuine fragments go out in the order 0, 2, 1, so one is early and the
    // last fills the gap.
    const Step steps[] = {
        {0, {}},
        {1, {100}},     // in order, payload altered
        {1, {5, 9}},    // header altered: message 8, fragment 0, would replace message 9
        {2, {40'000}},  // early fragment altered
        {2, {}},
        {1, {}},
    };
    for (const Step& step : steps) {
      // A copy of the cipher state, so sealing a forged frame moves the copy's nonce and not the
      // real one. The genuine frame sent next then uses the nonce that the receiver still expects.
      noise::CipherState forger = transport.send;
      noise::CipherState& sealer = step.flipped.empty() ? transport.send : forger;
      auto sealed = *sealer.encrypt_with_ad({}, fragments[step.fragment]);
      for (std::size_t at : step.flipped) sealed[at] ^= 1;
      auto writing = write_wire_frame(*b, sealed, 65535);
      co_await std::move(writing);
      // A genuine fragment isn't read for here: until the message is complete, a read would wait
      // for the rest of it.
      if (step.flipped.empty()) continue;
      // Reads past the genuine fragments sent so far and stops at the forged frame, which gives
      // exactly one error.
      auto refused = co_await session->read_message();
      EXPECT_EQ(text_of(refused), "crypto error: decrypt: authentication tag mismatch") << step.fragment;
    }
    auto whole = co_await session->read_message();
    EXPECT_TRUE(whole && *whole == message) << text_of(whole);
  });
}

// A message of `size` bytes that differs from its neighbours in every frame.
Bytes patterned(std::size_t size, std::size_t seed) {
  Bytes m(size);
  for (std::size_t i = 0; i < size; ++i) m[i] = static_cast<std::uint8_t>((i * 7 + seed * 13) % 251);
  return m;
}

// A message longer than one write is sealed ahead on a thread of the session's own while the
// writer sends. Lengths around one write, the ring of sealed frames and past its wrap, with short
// messages between them and three long ones queued at once: each arrives whole and in order.
TEST(Session, LongMessagesSealedAheadArriveWholeAndInOrder) {
  run([]() -> Task<void> {
    auto [a, b] = co_await session_pair();
    constexpr std::size_t payload = SESSION_FRAME_LIMIT - FRAGMENT_HEADER;  // of a whole frame
    // Counted in whole frame payloads: 16 * payload - 1 and 16 * payload both need 16 frames, one
    // byte more needs 17, and the longest message needs 42.
    const std::vector<std::size_t> sizes = {4 * payload,      4 * payload + 1, 16 * payload - 1, 16 * payload,
                                            16 * payload + 1, 8 * payload + 9, 41 * payload + 17};
    auto sender = [&]() -> Task<void> {
      for (std::size_t n = 0; n < sizes.size(); ++n) {
        const Bytes m = patterned(sizes[n], n);
        auto sent = co_await a.write_message(m);
        EXPECT_TRUE(sent) << text_of(sent);
        // A short message straight after each long one shows that the writer goes back to ordinary
        // sending without losing or reordering anything.
        auto said = co_await a.send(text_msg("after " + std::to_string(n)));
        EXPECT_TRUE(said) << text_of(said);
      }
    };
    auto receiver = [&]() -> Task<void> {
      for (std::size_t n = 0; n < sizes.size(); ++n) {
        auto got = co_await b.read_message();
        EXPECT_TRUE(got && *got == patterned(sizes[n], n)) << n << " " << text_of(got);
        auto said = co_await b.recv();
        EXPECT_TRUE(said && *said == text_msg("after " + std::to_string(n))) << n;
      }
    };
    co_await (sender() && receiver());

    // These are declared outside the tasks, so their bytes stay valid until the three writes and
    // the reads are done.
    const Bytes x = patterned(20 * payload + 5, 100), y = patterned(17 * payload, 101), z = patterned(6 * payload, 102);
    auto sending = [&]() -> Task<bool> {
      // Three writes are started on one session without waiting for each other. Their frames must
      // not mix, or the reader would abandon one message for another.
      auto queued = a.write_message(x) && a.write_message(y) && a.write_message(z);
      auto [sent_x, sent_y, sent_z] = co_await std::move(queued);
      co_return sent_x && sent_y && sent_z;
    };
    auto receiving = [&]() -> Task<std::vector<Bytes>> {
      std::vector<Bytes> got;
      for (int i = 0; i < 3; ++i) {
        auto m = co_await b.read_message();
        // A failed read becomes an empty message, so the list still has three entries and the
        // comparison below fails.
        got.push_back(m ? std::move(*m) : Bytes{});
      }
      co_return got;
    };
    auto [sent, got] = co_await (sending() && receiving());
    EXPECT_TRUE(sent);
    // The test doesn't fix which of the three goes first. They have different lengths, so sorting
    // from longest to shortest puts them in the order x, y, z.
    std::sort(got.begin(), got.end(), [](const Bytes& l, const Bytes& r) { return l.size() > r.size(); });
    EXPECT_TRUE(got.size() == 3 && got[0] == x && got[1] == y && got[2] == z);
  });
}

// The loop ends while a long message is half sent: the peer takes nothing, the writer waits for
// the pipe and the sealing thread for room in its ring. Dropping the sessions and the loop then
// neither hangs nor touches freed memory (the thread lets go of the message before the writer does).
TEST(Session, ALoopThatEndsMidMessageStopsTheSealingThread) {
  // The two rounds differ in what goes first. With abandon_first the sending session is destroyed
  // while the message is still alive. Without it the coroutine's locals go in reverse order, so
  // the message is freed before the sessions are.
  for (bool abandon_first : {false, true}) {
    run([abandon_first]() -> Task<void> {
      auto [a, b] = co_await session_pair();
      for (int i = 0; i < 5; ++i) {
        auto sent = co_await a.send(text_msg(std::to_string(i)));
        EXPECT_TRUE(sent);
      }
      const Bytes big = patterned(6'000'000, 7);
      auto writing = a.write_message(big);
      auto race = std::move(writing) || sleep_for(std::chrono::milliseconds(50));
      auto raced = co_await std::move(race);
      // Index 1 is the timer: the write must still have been waiting after 50 ms, or the test
      // would not have caught it midway.
      EXPECT_EQ(raced.index(), 1u);
      if (abandon_first) {
        Session gone = std::move(a);
      }
    });
  }
}

// A write abandoned while the writer still needs its bytes (the peer takes nothing more) leaves
// the writer a copy: the caller may reuse its buffer at once, and the peer gets the message as
// it was handed over.
TEST(Session, AnAbandonedWriteSendsTheBytesItWasGiven) {
  run([]() -> Task<void> {
    auto [a, b] = co_await session_pair();
    // b's reader stops once its inbox is full, so the pipe fills and a's writer waits mid-message.
    for (int i = 0; i < 5; ++i) {
      auto sent = co_await a.send(text_msg(std::to_string(i)));
      EXPECT_TRUE(sent);
    }
    // Held by pointer so that the test can free the buffer itself while the session still has
    // bytes to send.
    auto big = std::make_unique<Bytes>(2'000'000);
    for (std::size_t i = 0; i < big->size(); ++i) (*big)[i] = static_cast<std::uint8_t>(i % 253);
    const Bytes expected = *big;
    auto writing = a.write_message(*big);
    auto race = std::move(writing) || sleep_for(std::chrono::milliseconds(50));
    auto raced = co_await std::move(race);
    EXPECT_EQ(raced.index(), 1u);
    // First overwritten, then freed: a writer still reading the caller's buffer would send zeros
    // or touch freed memory, and the comparison with the copy kept above would fail.
    std::fill(big->begin(), big->end(), std::uint8_t{0});
    big.reset();
    // Taking the five short messages lets the reader go on, which in turn lets the blocked writer
    // send the rest.
    for (int i = 0; i < 5; ++i) {
      auto got = co_await b.recv();
      EXPECT_TRUE(got && *got == text_msg(std::to_string(i))) << i;
    }
    auto whole = co_await b.read_message();
    EXPECT_TRUE(whole && *whole == expected) << text_of(whole);
  });
}

TEST(DirectTcp, DialKeepsTheFirstConnection) {
  run([]() -> Task<void> {
    auto listener = co_await bind_listener("127.0.0.1:0");
    auto refused1 = co_await bind_listener("127.0.0.1:0");
    auto refused2 = co_await bind_listener("127.0.0.1:0");
    std::string a1 = "127.0.0.1:" + std::to_string(refused1->port), a2 = "127.0.0.1:" + std::to_string(refused2->port);
    // Binding first and closing afterwards gives ports that were just free and now have no
    // listener, so dialling them is refused quickly.
    refused1->acceptor->close();
    refused2->acceptor->close();
    std::string good = "127.0.0.1:" + std::to_string(listener->port);
    // The good address comes last, so the dial has to survive two refusals before it. The name
    // under .invalid is reserved and does not resolve.
    std::vector<std::string> three{a1, a2, good}, one{good}, two{a1, a2}, unknown{"no-such-host.invalid:1"}, empty;
    auto dialled = co_await dial_direct(three, std::chrono::seconds(3));
    EXPECT_TRUE(dialled) << text_of(dialled);
    // The longest possible duration must not overflow when it is turned into a point in time; a
    // wrapped deadline would already have passed.
    auto huge = co_await dial_direct(one, Duration::max());
    EXPECT_TRUE(huge);
    auto none = co_await dial_direct(empty, std::chrono::seconds(3));
    EXPECT_EQ(text_of(none), "connection failed: no direct addresses in invite");
    auto all_refused = co_await dial_direct(two, std::chrono::seconds(3));
    // Just the kind of error is compared, since the text after it comes from the system.
    EXPECT_TRUE(text_of(all_refused).starts_with("io error: ")) << text_of(all_refused);
    auto unresolvable = co_await dial_direct(unknown, std::chrono::seconds(3));
    EXPECT_EQ(text_of(unresolvable), "io error: could not resolve to any address");
  });
}

TEST(Node, BindAdvertisesItsOwnPort) {
  run([]() -> Task<void> {
    // Port 0 lets the system choose a free port. The advertised addresses must carry the chosen
    // port and not the 0 that was asked for.
    auto n1 = co_await Node::bind("0.0.0.0:0");
    auto n2 = co_await Node::bind("0.0.0.0:0");
    EXPECT_TRUE(n1 && n2);
    EXPECT_NE(n1->listener->port, n2->listener->port);
    const auto& addrs = n1->listener->addrs;
    EXPECT_EQ(addrs.front(), "127.0.0.1:" + std::to_string(n1->listener->port));
    for (const auto& a : addrs) EXPECT_TRUE(a.ends_with(":" + std::to_string(n1->listener->port))) << a;
    // A set drops repeats, so equal sizes mean that no address is listed twice.
    EXPECT_EQ(std::set<std::string>(addrs.begin(), addrs.end()).size(), addrs.size());
    auto bad = co_await Node::bind("no-such-host.invalid:0");
    EXPECT_EQ(text_of(bad), "io error: could not resolve to any address");
  });
}

TEST(Node, InvitesCarryWhatTheNodeHas) {
  // The node reads its settings from the environment, and a relay set there would appear in the
  // invite that should have none.
  unsetenv("TESSALOY_RELAY");
  Node bare = Node::from_env();
  EXPECT_FALSE(bare.relay_url);
  auto i = bare.make_invite(std::chrono::seconds(120));
  EXPECT_TRUE(i->addrs.empty());
  EXPECT_FALSE(i->relay_url);
  EXPECT_FALSE(i->host_pk);

  Node full = bare;
  // The listener has no acceptor: making an invite needs just its addresses.
  full.listener = Listener{nullptr, 4000, {"127.0.0.1:4000", "10.0.0.2:4000"}};
  full.identity = *Identity::generate();
  full.relay_url = "wss://relay.example";
  auto j = full.make_invite(std::chrono::seconds(120));
  EXPECT_EQ(j->addrs, full.listener->addrs);
  EXPECT_EQ(j->host_pk, full.identity->public_key);
  EXPECT_EQ(j->relay_url, full.relay_url);
  full.config.force_relay = true;
  // With force_relay the addresses are left out although a listener is present, so the guest is
  // not offered a direct road.
  EXPECT_TRUE(full.make_invite(std::chrono::seconds(120))->addrs.empty());
}

TEST(Node, AcceptRefusals) {
  Node unbound = Node::from_env();
  Invite expired = invite_for();
  expired.expires_at = 5;
  Invite with_relay = invite_for();
  with_relay.relay_url = "ws://127.0.0.1:1";
  Node forced = unbound;
  forced.config.force_relay = true;
  struct Case { const Node* node; const Invite* invite; const char* error; };
  Invite plain = invite_for();
  // The table also fixes the order of the checks. The expired invite is refused for its expiry
  // though the node is not bound either, and a relay in the invite does not replace the listener
  // unless force_relay is set.
  const Case cases[] = {
      {&unbound, &expired, "invite expired at unix 5"},
      {&forced, &plain, "connection failed: force_relay set but invite has no relay_url"},
      {&unbound, &plain, "session error: accept_peer requires Node::bind"},
      {&unbound, &with_relay, "session error: accept_peer requires Node::bind"},
  };
  for (const auto& c : cases) {
    auto r = run([&]() -> Task<std::string> {
      auto session = co_await c.node->accept_peer(*c.invite);
      co_return text_of(session);
    });
    EXPECT_EQ(r, c.error);
  }
}

TEST(Node, DirectAcceptTimesOutThenStillAccepts) {
  run([]() -> Task<void> {
    auto node = co_await Node::bind("127.0.0.1:0");
    // Short for the first accept, which no guest answers. The limit is removed further down,
    // before the accept that should succeed.
    node->config.accept_timeout = std::chrono::milliseconds(200);
    node->identity = *Identity::generate();
    Invite invite = *node->make_invite(std::chrono::seconds(60));
    {
      auto awaited14 = co_await node->accept_peer(invite);
      EXPECT_EQ(text_of(awaited14), "timeout: accept timed out");
    }

    // The guest arrives while no accept runs; the next accept takes it from the backlog.
    auto stream = co_await dial_direct(invite.addrs, std::chrono::seconds(3));
    node->config.accept_timeout.reset();
    Identity guest = *Identity::generate();
    // The host names the guest's key here, so the handshake checks both ways: this key against the
    // guest, and the invite's host key against the host.
    auto host_side = node->accept_peer(invite, guest.public_key);
    auto guest_side = handshake_tcp(*stream, {}, invite, guest, Role::Initiator);
    auto [h, g] = co_await (std::move(host_side) && std::move(guest_side));
    EXPECT_TRUE(h && g) << text_of(h) << " / " << text_of(g);
    if (!h || !g) co_return;
    EXPECT_EQ(h->mode(), LinkMode::Direct);
    EXPECT_EQ(g->info().remote_static, node->identity->public_key);
    {
      auto awaited15 = co_await g->send(text_msg("over tcp"));
      EXPECT_TRUE(awaited15);
    }
    {
      auto awaited16 = co_await h->recv();
      EXPECT_EQ(*(awaited16), AppMessage(msg::Text{"over tcp"}));
    }
  });
}

// A deadline ends the wait with nothing; an operation done in time gives its value, also with
// a limit far off, whose timer is then cancelled. A wait cancelled from outside ends at once.
TEST(Deadline, RunUntilGivesTheValueOrNothing) {
  struct Case {
    std::optional<Duration> limit;
    Duration work;
    bool value;
  };
  // No limit, a limit far beyond the work, and a limit shorter than the work. The last case gives
  // up after 20 ms and must not wait out the five seconds.
  const Case cases[] = {
      {std::nullopt, std::chrono::milliseconds(10), true},
      {std::chrono::seconds(30), std::chrono::milliseconds(10), true},
      {std::chrono::milliseconds(20), std::chrono::seconds(5), false},
  };
  for (const Case& c : cases) {
    const auto got = run([&]() -> Task<std::optional<int>> {
      // The duration is a parameter and not a capture, so it is kept in the coroutine's own frame.
      auto work = [](Duration d) -> Task<int> {
        co_await sleep_for(d);
        co_return 7;
      };
      auto deadline = c.limit ? deadline_after(*c.limit) : std::nullopt;
      auto waited = run_until(deadline, work(c.work));
      auto outcome = co_await std::move(waited);
      co_return outcome;
    });
    EXPECT_EQ(got.has_value(), c.value);
    if (got) {
      EXPECT_EQ(*got, 7);
    }
  }
  const auto start = std::chrono::steady_clock::now();
  const std::size_t winner = run([]() -> Task<std::size_t> {
    auto endless = []() -> Task<int> {
      co_await sleep_for(std::chrono::hours(1));
      co_return 1;
    };
    // Both the deadline and the work last an hour, so neither can end this wait; the 20 ms timer
    // on the other side of the race has to.
    auto waited = run_until(deadline_after(std::chrono::hours(1)), endless());
    auto race = std::move(waited) || sleep_for(std::chrono::milliseconds(20));
    auto outcome = co_await std::move(race);
    co_return outcome.index();
  });
  EXPECT_EQ(winner, 1u);
  // Five seconds is generous for a 20 ms timer, yet far below the hour that a wait left
  // uncancelled could hold up the run.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace tessaloy
