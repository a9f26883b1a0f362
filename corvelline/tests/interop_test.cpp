// Live interoperability with an independent Noise implementation (Debian's python3-dissononce)
// over loopback TCP, for both protocols and both of our roles, rekeying in both directions.
#include "support.hpp"
#include "tessaloy/handshake.hpp"
#include "tessaloy/identity.hpp"
#include "tessaloy/transport/tcp.hpp"

namespace tessaloy {
namespace {

using test::run;

struct Case {
  const char* pattern;
  Role ours;
};

class Interop : public ::testing::TestWithParam<Case> {};

std::string describe(const Result<AppMessage>& m) {
  if (!m) return m.error().to_string();
  if (auto* t = std::get_if<msg::Text>(&*m)) return "Text:" + t->text;
  if (auto* p = std::get_if<msg::Pong>(&*m)) return "Pong:" + std::string(as_text(p->data));
  return std::string(kind_name(*m));
}

AppMessage text(std::string t) { return msg::Text{std::move(t)}; }
AppMessage binary(std::string_view b) { return msg::Binary{Bytes(b.begin(), b.end())}; }

// About 2.4 MB: sent in 40 frames, sealed ahead of the writer through the wrap of its ring.
std::string long_body() {
  std::string body(40 * 61'400, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 7) % 26);
  return body;
}

TEST_P(Interop, SessionWithDissononce) {
  const Case c = GetParam();
  bool identity = std::string(c.pattern) == "XXpsk3";
  InviteOptions options;
  options.room_id = "room_interop_1";
  options.token = "token_interop_000001";
  Invite invite = *Invite::create(options);
  Key32 psk = derive_psk(invite);
  test::Child peer({"/usr/bin/python3", test::script("noise_peer.py"), "--role",
                    c.ours == Role::Initiator ? "responder" : "initiator", "--pattern", c.pattern, "--psk",
                    to_hex(psk)});
  std::string port = peer.value("PORT");
  ASSERT_FALSE(port.empty()) << "noise_peer.py did not start";
  std::optional<Key32> peer_static;
  if (identity) {
    auto hex = from_hex(peer.value("STATIC"));
    ASSERT_TRUE(hex && hex->size() == 32);
    peer_static.emplace();
    std::copy(hex->begin(), hex->end(), peer_static->begin());
    // As guest we check the host's key against the invite; as host we check the guest's.
    if (c.ours == Role::Initiator) invite.host_pk = peer_static;
  }
  std::optional<Identity> ours;
  if (identity) ours = *Identity::generate();

  struct Seen {
    std::vector<std::string> replies;
    SessionInfo info;
    bool connected = false;
  };
  Seen seen = run([&]() -> Task<Seen> {
    Seen s;
    std::vector<std::string> addr{"127.0.0.1:" + port};
    auto stream = co_await dial_direct(addr, std::chrono::seconds(3));
    if (!stream) co_return s;
    std::optional<Key32> expected = c.ours == Role::Responder ? peer_static : std::nullopt;
    auto session = co_await handshake_tcp(*stream, {}, invite, ours, c.ours, expected);
    EXPECT_TRUE(session) << session.error().to_string();
    if (!session) co_return s;
    s.connected = true;
    s.info = session->info();
    // Each step: what we send, then one reply we read.
    std::vector<AppMessage> steps = {
        text("hello"),
        msg::Ping{{'a', 'b', 'c'}},
        binary("ping-me"),  // the peer pings us; our session answers it by itself
        binary("rekey-me"),  // the peer rekeys; we follow when its Rekey arrives
        text("after their rekey"),
        binary("digest:" + long_body()),  // the peer answers with the SHA-256 of what it joined
    };
    for (const auto& m : steps) {
      auto sent = co_await session->send(m);
      EXPECT_TRUE(sent);
      auto reply = co_await session->recv();
      s.replies.push_back(describe(reply));
    }
    AppMessage rekey = msg::Rekey{};
    auto rekeyed = co_await session->send(rekey);
    EXPECT_TRUE(rekeyed);
    auto after = co_await session->send(text("after our rekey"));
    EXPECT_TRUE(after);
    auto reply = co_await session->recv();
    s.replies.push_back(describe(reply));
    auto bye = co_await session->send(binary("bye"));
    EXPECT_TRUE(bye);
    co_return s;
  });
  ASSERT_TRUE(seen.connected);
  EXPECT_EQ(seen.replies, (std::vector<std::string>{"Text:echo:hello", "Pong:abc", "Text:pong:xyz", "Text:after-rekey",
                                                    "Text:echo:after their rekey",
                                                    "Text:digest:" + sha256_hex(as_bytes(long_body())),
                                                    "Text:echo:after our rekey"}));
  std::string hs = peer.value("HS");
  ASSERT_FALSE(hs.empty());
  EXPECT_EQ(hs.substr(0, 64), to_hex(seen.info.handshake_hash));
  EXPECT_EQ(seen.info.uses_identity, identity);
  if (identity) {
    EXPECT_EQ(seen.info.remote_static, peer_static);
    EXPECT_EQ(hs.substr(65), to_hex(ours->public_key));
  } else {
    EXPECT_FALSE(seen.info.remote_static);
    EXPECT_EQ(hs.substr(65), "-");
  }
}

INSTANTIATE_TEST_SUITE_P(Roles, Interop,
                         ::testing::Values(Case{"XXpsk3", Role::Responder}, Case{"XXpsk3", Role::Initiator},
                                           Case{"NNpsk0", Role::Responder}, Case{"NNpsk0", Role::Initiator}),
                         [](const auto& info) {
                           return std::string(info.param.pattern) +
                                  (info.param.ours == Role::Initiator ? "_we_guest" : "_we_host");
                         });

}  // namespace
}  // namespace tessaloy
