// Live links against each other through a loopback relay, on the real runtime, with the account
// keys in a private data folder.
#include <gtest/gtest.h>

#include <thread>

#include "crypto/base64.hpp"
#include "crypto/stores/identity_file.hpp"
#include "crypto/stores/protected_file.hpp"
#include "rt/peer/link_pair.hpp"
#include "runtime/channel.hpp"
#include "tessaloy/identity.hpp"

namespace quorvane::peer {
namespace {

using testing::EventLog;
using testing::LinkWorld;
using testing::RunningLink;

template <class E>
std::vector<E> all_of(const EventLog& log) {
    std::vector<E> out;
    for (const auto& e : log.events())
        if (auto* x = std::get_if<E>(&e)) out.push_back(*x);
    return out;
}

tessaloy::Key32 account_key(const std::filesystem::path& dir, const std::string& user) {
    auto keys = crypto::load_or_create_identity(dir, user);
    return *crypto::base64_decode_exact<32>(keys->public_b64);
}

// The application's part between two links: the host's invite is "published" and handed to the
// guest, as the backend's invite store would.
void hand_over_invite(const RunningLink& host, const RunningLink& guest) {
    ASSERT_TRUE(host.log->wait_for<ev::InviteReady>());
    auto invite = host.log->find<ev::InviteReady>();
    send_peer_command(host.commands, cmd::InvitePublished{});
    send_peer_command(guest.commands, cmd::DeliverInvite{invite->invite});
}

// Alice hosts, Bob joins, each expecting the other's account key; the invite is handed over.
struct AliceAndBob {
    tessaloy::Key32 alice_key;
    tessaloy::Key32 bob_key;
    RunningLink host;
    RunningLink guest;
};

AliceAndBob alice_hosts_bob(LinkWorld& world, PeerLinkTiming timing = shipped_peer_timing) {
    const auto dir = world.home().data_dir();
    const auto alice_key = account_key(dir, "alice");
    const auto bob_key = account_key(dir, "bob");
    AliceAndBob pair{alice_key, bob_key, world.start({"alice", "bob", dir, bob_key, timing}),
                     world.start({"bob", "alice", dir, alice_key, timing})};
    hand_over_invite(pair.host, pair.guest);
    return pair;
}

TEST(PeerLink, RolesFollowTheByteOrderOfTheIds) {
    const struct { const char* own; const char* peer; PeerRole role; } cases[] = {
        {"a", "ab", PeerRole::Host}, {"ab", "a", PeerRole::Guest}, {"b", "a", PeerRole::Guest},
        {"a", "b", PeerRole::Host},  {"same", "same", PeerRole::Guest}, {"Z", "a", PeerRole::Host},
        {"\xc3\xa9", "z", PeerRole::Guest},
    };
    for (const auto& c : cases) EXPECT_EQ(peer_role(c.own, c.peer), c.role) << c.own << " / " << c.peer;
}

// The shipped waits throughout: the 400 ms after publishing, the guest's 500 ms settle, the
// keepalive's first ping at once.
TEST(PeerLink, LinkUpTextsAndPhotosBothWaysThenShutdown) {
    LinkWorld world;
    auto [alice_key, bob_key, host, guest] = alice_hosts_bob(world);
    ASSERT_TRUE(host.log->wait_for<ev::Connected>()) << ::testing::PrintToString(host.log->statuses());
    ASSERT_TRUE(guest.log->wait_for<ev::Connected>()) << ::testing::PrintToString(guest.log->statuses());

    // What each side shows while the link comes up: what happens, not how (no address, no invite).
    using S = LinkStep;
    EXPECT_EQ(host.log->statuses(), (std::vector<S>{S::SettingUp, S::Preparing, S::Offering, S::Waiting}));
    EXPECT_EQ(guest.log->statuses(), (std::vector<S>{S::Waiting, S::Waiting, S::Connecting}));
    const auto hc = *host.log->find<ev::Connected>();
    const auto gc = *guest.log->find<ev::Connected>();
    EXPECT_EQ(hc.mode, "relay");
    EXPECT_EQ(hc.sas, gc.sas);
    EXPECT_FALSE(hc.sas.empty());
    EXPECT_EQ(hc.peer_fingerprint, tessaloy::short_fingerprint(bob_key));
    EXPECT_EQ(gc.peer_fingerprint, tessaloy::short_fingerprint(alice_key));
    const auto invite = host.log->find<ev::InviteReady>();
    const auto now_ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       std::chrono::system_clock::now().time_since_epoch())
                                                       .count());
    EXPECT_EQ(invite->invite.rfind("ts1:", 0), 0u);
    EXPECT_GT(invite->expires_at_ms, now_ms + 100'000);
    EXPECT_LE(invite->expires_at_ms, now_ms + 121'000);

    send_peer_command(host.commands, cmd::SendText{"hello bob"});
    send_peer_command(guest.commands, cmd::SendText{"hi alice"});
    std::vector<std::uint8_t> photo(120'000);
    for (std::size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<std::uint8_t>(i * 31);
    send_peer_command(guest.commands, cmd::SendPhoto{photo, "image/png", 0, 0});
    ASSERT_TRUE(guest.log->wait_for<ev::TextReceived>());
    ASSERT_TRUE(host.log->wait_for<ev::PhotoReceived>());
    EXPECT_EQ(guest.log->find<ev::TextReceived>()->text, "hello bob");
    EXPECT_EQ(host.log->find<ev::TextReceived>()->text, "hi alice");
    EXPECT_EQ(*host.log->find<ev::PhotoReceived>(), (ev::PhotoReceived{photo, "image/png"}));

    // Shutdown ends the host quietly. The relay closes the guest's connection, which the guest
    // notices at its next keepalive, 10 s on (on a loaded machine later than the usual wait).
    send_peer_command(host.commands, cmd::Shutdown{});
    ASSERT_TRUE(host.log->wait_for<ev::Closed>());
    ASSERT_TRUE(guest.log->wait_for<ev::Closed>(std::chrono::seconds(60)));
    EXPECT_TRUE(all_of<ev::Error>(*host.log).empty());
    EXPECT_TRUE(std::holds_alternative<ev::Closed>(host.log->events().back()));
    const auto guest_errors = all_of<ev::Error>(*guest.log);
    ASSERT_EQ(guest_errors.size(), 1u);
    EXPECT_EQ(guest_errors[0].fault.detail.rfind("session closed: ", 0), 0u) << guest_errors[0].fault.detail;
    EXPECT_EQ(guest_errors[0].fault.failure, LinkFailure::SessionEnded) << "the session ended under the link";
    EXPECT_TRUE(std::holds_alternative<ev::Closed>(guest.log->events().back()));
}

// The relay keeps both connections open and carries nothing more: each side's keepalive goes
// unanswered, and each counts its session lost within the shipped bounds (a ping every 10 s, an
// answer within 10 s), as the end of a session under the link.
TEST(PeerLink, ALinkWhoseKeepaliveGoesUnansweredEnds) {
    LinkWorld world;
    auto [alice_key, bob_key, host, guest] = alice_hosts_bob(world);
    ASSERT_TRUE(host.log->wait_for<ev::Connected>());
    ASSERT_TRUE(guest.log->wait_for<ev::Connected>());
    // Answered pings keep a quiet link up past the bound.
    std::this_thread::sleep_for(shipped_peer_timing.keepalive + shipped_peer_timing.keepalive_answer);
    EXPECT_TRUE(all_of<ev::Error>(*host.log).empty());
    EXPECT_TRUE(all_of<ev::Error>(*guest.log).empty());

    world.relay().stop_forwarding();
    ASSERT_TRUE(host.log->wait_for<ev::Closed>(std::chrono::seconds(90)));
    ASSERT_TRUE(guest.log->wait_for<ev::Closed>(std::chrono::seconds(90)));
    for (auto* log : {host.log.get(), guest.log.get()}) {
        const auto errors = all_of<ev::Error>(*log);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].fault.failure, LinkFailure::SessionEnded) << errors[0].fault.detail;
    }
}

// The worst moment for a cut: just after each side's ping was answered, so the next ping goes a
// whole period later and its answer is waited for in full. Each side says its session lost at
// that answer's deadline, 20 s after the peer's last word on the shipped periods, not at a later
// ping's tick (30 s). The bound below leaves half a period for a loaded machine.
TEST(PeerLink, ACutJustAfterAnAnsweredPingIsSaidAtTheAnswersDeadline) {
    LinkWorld world;
    auto [alice_key, bob_key, host, guest] = alice_hosts_bob(world);
    ASSERT_TRUE(host.log->wait_for<ev::Connected>());
    ASSERT_TRUE(guest.log->wait_for<ev::Connected>());
    // The first pings go as the session starts and are answered at once over loopback.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto cut = std::chrono::steady_clock::now();
    world.relay().stop_forwarding();
    const auto& t = shipped_peer_timing;
    for (auto* log : {host.log.get(), guest.log.get()}) {
        ASSERT_TRUE(log->wait_for<ev::Closed>(std::chrono::seconds(90)));
        const auto said = std::chrono::steady_clock::now() - cut;
        EXPECT_LT(said, t.keepalive + t.keepalive_answer + t.keepalive / 2)
            << std::chrono::duration_cast<std::chrono::milliseconds>(said).count() << " ms after the cut";
        const auto errors = all_of<ev::Error>(*log);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].fault.failure, LinkFailure::SessionEnded) << errors[0].fault.detail;
    }
}

// Both sides send a run of texts at once, so the peer's texts arrive while commands wait: a turn
// in which a command and a message are ready together takes one and must leave the other for the
// next turn. Every text arrives, in order, well before the keepalive's next tick (here a minute;
// the other cases run the shipped one).
TEST(PeerLink, TextsSentBothWaysAtOnceAllArriveInOrderBeforeTheNextKeepalive) {
    LinkWorld world;
    PeerLinkTiming slow_keepalive;
    slow_keepalive.keepalive = std::chrono::minutes(1);
    auto [alice_key, bob_key, host, guest] = alice_hosts_bob(world, slow_keepalive);
    ASSERT_TRUE(host.log->wait_for<ev::Connected>());
    ASSERT_TRUE(guest.log->wait_for<ev::Connected>());

    constexpr int count = 20;
    std::vector<std::string> from_alice, from_bob;
    for (int i = 0; i < count; ++i) {
        from_alice.push_back("from alice " + std::to_string(i));
        from_bob.push_back("from bob " + std::to_string(i));
        send_peer_command(host.commands, cmd::SendText{from_alice.back()});
        send_peer_command(guest.commands, cmd::SendText{from_bob.back()});
    }
    const auto texts = [](const std::vector<PeerEvent>& all) {
        std::vector<std::string> out;
        for (const auto& e : all)
            if (auto* t = std::get_if<ev::TextReceived>(&e)) out.push_back(t->text);
        return out;
    };
    const auto all_came = [&](const auto& all) { return texts(all).size() >= count; };
    const auto bound = std::chrono::seconds(10);
    ASSERT_LT(bound, slow_keepalive.keepalive);
    EXPECT_TRUE(guest.log->wait(all_came, bound)) << ::testing::PrintToString(texts(guest.log->events()));
    EXPECT_TRUE(host.log->wait(all_came, bound)) << ::testing::PrintToString(texts(host.log->events()));
    EXPECT_EQ(texts(guest.log->events()), from_alice);
    EXPECT_EQ(texts(host.log->events()), from_bob);

    send_peer_command(host.commands, cmd::Shutdown{});
    send_peer_command(guest.commands, cmd::Shutdown{});
    ASSERT_TRUE(host.log->wait_for<ev::Closed>());
    ASSERT_TRUE(guest.log->wait_for<ev::Closed>());
    EXPECT_TRUE(all_of<ev::Error>(*host.log).empty());
}

TEST(PeerLink, AGuestWithAnotherKeyIsRefusedByTheHost) {
    LinkWorld world;
    const auto dir = world.home().data_dir();
    const auto alice_key = account_key(dir, "alice");
    account_key(dir, "bob");
    const auto mallory_key = account_key(dir, "mallory");
    auto host = world.start({"alice", "bob", dir, mallory_key});
    auto guest = world.start({"bob", "alice", dir, alice_key});
    hand_over_invite(host, guest);
    ASSERT_TRUE(host.log->wait_for<ev::Closed>());
    const auto errors = all_of<ev::Error>(*host.log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].fault.failure, LinkFailure::KeyChanged) << errors[0].fault.detail;
    EXPECT_FALSE(host.log->find<ev::Connected>());
    // The guest's side of the handshake ends before the host checks its key: it may see its
    // session come up and close at once.
    send_peer_command(guest.commands, cmd::Shutdown{});
    ASSERT_TRUE(guest.log->wait_for<ev::Closed>());
}

TEST(PeerLink, AGuestTakesNoInviteNamingAnotherHostKey) {
    LinkWorld world;
    const auto dir = world.home().data_dir();
    auto host = world.start({"alice", "bob", dir, std::nullopt});
    auto guest = world.start({"bob", "alice", dir, account_key(dir, "mallory")});
    hand_over_invite(host, guest);
    ASSERT_TRUE(guest.log->wait([](const auto& all) {
        for (const auto& e : all)
            if (auto* s = std::get_if<ev::Status>(&e);
                s && s->step == LinkStep::TryFailed && s->fault.failure == LinkFailure::KeyChanged)
                return true;
        return false;
    }));
    send_peer_command(guest.commands, cmd::Shutdown{});
    send_peer_command(host.commands, cmd::Shutdown{});
    ASSERT_TRUE(guest.log->wait_for<ev::Closed>());
    ASSERT_TRUE(host.log->wait_for<ev::Closed>());
    EXPECT_FALSE(guest.log->find<ev::Connected>());
    EXPECT_TRUE(all_of<ev::Error>(*host.log).empty());
}

TEST(PeerLink, EightFailedPublicationsEndTheHost) {
    LinkWorld world;
    PeerLinkTiming quick;
    quick.publish_retry = std::chrono::milliseconds(1);
    auto host = world.start({"a", "ab", {}, std::nullopt, quick});
    for (int n = 1; n <= 8; ++n) {
        ASSERT_TRUE(host.log->wait([n](const auto& all) {
            return std::count_if(all.begin(), all.end(),
                                 [](const auto& e) { return std::holds_alternative<ev::InviteReady>(e); }) >= n;
        }));
        send_peer_command(host.commands, cmd::InvitePublishFailed{{LinkFailure::Refused, "refused " + std::to_string(n)}});
    }
    ASSERT_TRUE(host.log->wait_for<ev::Closed>());
    const auto said = host.log->said();
    EXPECT_EQ(std::count(said.begin(), said.end(), ev::Status{LinkStep::Preparing}), 1);
    EXPECT_EQ(std::count(said.begin(), said.end(), (ev::Status{LinkStep::Retrying, 2, 8})), 1);
    EXPECT_EQ(std::count(said.begin(), said.end(), (ev::Status{LinkStep::Retrying, 8, 8})), 1);
    EXPECT_EQ(said.back(), (ev::Status{LinkStep::OfferFailed, 8, 8, {LinkFailure::Refused, "refused 8"}}));
    const auto errors = all_of<ev::Error>(*host.log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].fault, (LinkFault{LinkFailure::Refused, "refused 8"}));
}

TEST(PeerLink, GuestWaitsThroughBadInvitesAndOtherCommands) {
    LinkWorld world;
    auto guest = world.start({"b", "a", {}, std::nullopt});
    ASSERT_TRUE(guest.log->wait([](const auto& all) { return all.size() >= 2; }));
    send_peer_command(guest.commands, cmd::SendText{"too early"});
    send_peer_command(guest.commands, cmd::DeliverInvite{"ts1:garbage"});
    ASSERT_TRUE(guest.log->wait([](const auto& all) { return all.size() >= 6; }));
    const auto statuses = guest.log->statuses();
    ASSERT_GE(statuses.size(), 6u);
    EXPECT_EQ(statuses[2], LinkStep::StillWaiting);
    EXPECT_EQ(statuses[3], LinkStep::Connecting);
    EXPECT_EQ(statuses[4], LinkStep::OfferUnreadable);
    EXPECT_EQ(statuses[5], LinkStep::Waiting);
    // Dropping the last command sender ends the link as Shutdown would: no error.
    guest.commands = PeerLinkHandle(runtime::make_channel<PeerCommand>().first);
    ASSERT_TRUE(guest.log->wait_for<ev::Closed>());
    EXPECT_TRUE(all_of<ev::Error>(*guest.log).empty());
}

TEST(PeerLink, AnUnreadableIdentityEndsTheLinkBeforeAnyStatus) {
    LinkWorld world;
    const auto dir = world.home().data_dir();
    ASSERT_TRUE(crypto::write_file_atomic(crypto::identity_file_path(dir, "b"), std::string_view("not a key")));
    auto link = world.start({"b", "a", dir, std::nullopt});
    ASSERT_TRUE(link.log->wait_for<ev::Closed>());
    const auto events = link.log->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<ev::Error>(events[0]).fault,
              (LinkFault{LinkFailure::OwnKey, "the key file for secure links is damaged"}));
}

}  // namespace
}  // namespace quorvane::peer
