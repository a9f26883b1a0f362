// A backend that stops and starts again under two friends whose live link is up: each client
// reaches the backend and the relay through a network of its own (a proxy), and the outage holds
// every byte and refuses every new connection, the relay's too. Bob's connections come back later
// than Alice's, so the backend, which counts a user gone once their socket closed and stayed
// closed, says Bob is offline while Alice is back: Alice's window never says he went offline,
// for he never left.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "client_proxy.hpp"
#include "relay_server/test_relay.hpp"
#include "runtime/runtime.hpp"
#include "state/status_lines.hpp"
#include "two_friends.hpp"
#include "util/env_guard.hpp"

namespace q = quorvane;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;
using Mode = fx::ClientProxy::Mode;
using namespace std::chrono_literals;

namespace {

using namespace q::testing::two_friends;

LoopHarness::Options behind(const fx::ClientProxy& network) {
    LoopHarness::Options o;
    o.api_url = network.base_url();
    return o;
}

// What Alice's window says of Bob: the line above the composer, the header's pill and the
// composer's warning.
std::string lines_of_bob(const q::AppState& s) {
    return q::status::chat_text(s).value_or("") + " | " + q::status::link_pill(s) + " | " + q::status::link_warning(s);
}

bool gone_said(const std::string& lines) { return lines.find("went offline") != std::string::npos; }

class SharedOutage : public ::testing::Test {
protected:
    bool bob_reported_offline() {
        bool offline = false;
        world.backend().read_data([&](const fx::BackendData& d) {
            const auto p = d.presence.find(bob_id);
            offline = p != d.presence.end() && p->second.value("status", "") == "offline";
        });
        return offline;
    }

    q::runtime::Runtime relay_rt{1};
    std::unique_ptr<tessaloy::test::TestRelay> relay =
        std::make_unique<tessaloy::test::TestRelay>(q::runtime::asio::make_strand(relay_rt.executor()));
    fx::ClientProxy relay_network{relay->port()};
    std::string relay_url = relay_network.base_url().replace(0, 4, "ws");
    EnvGuard relay_env{"TESSALOY_RELAY", relay_url.c_str()};
    LoopHarness world{world_options()};
    fx::ClientProxy alice_network{world.backend().port()};
    fx::ClientProxy bob_network{world.backend().port()};
    std::unique_ptr<LoopHarness> alice = std::make_unique<LoopHarness>(behind(alice_network));
    std::unique_ptr<LoopHarness> bob = std::make_unique<LoopHarness>(behind(bob_network));
};

// On the periods the program ships with: each client notices the cut within 25 s of the
// backend's last word, then tries again after 1, 2, 4, 8 and 16 s. Alice's network is back
// 40 s on, before her try after 16 s; Bob's old connections end then (the backend's 3 s grace
// starts) and his network is back 30 s later, before his try after 30 s.
TEST_F(SharedOutage, AFriendWhoNeverLeftIsNotSaidGoneAfterTheBackendsReturn) {
    sign_in_on_world(world, *alice, "alice", alice_id);
    sign_in_on_world(world, *bob, "bob", bob_id);
    open_direct(*alice, bob_id);
    open_direct(*bob, alice_id);
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return link_up(s, bob_id); }, 60s));
    ASSERT_TRUE(bob->wait_for([](const q::AppState& s) { return link_up(s, alice_id); }, 60s));

    for (auto* network : {&alice_network, &bob_network, &relay_network}) network->set_mode(Mode::Refuse);
    const auto cut = std::chrono::steady_clock::now();
    for (auto* h : {alice.get(), bob.get()})
        ASSERT_TRUE(h->wait_for([](const q::AppState& s) { return s.connection.link_lost; }, 40s));
    // Both live links ended with the relay's silence: the line waits for the friend.
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) {
        const auto said = s.peer.peer_link_said.find(bob_id);
        return !link_up(s, bob_id) && said != s.peer.peer_link_said.end() && said->second.session_lost;
    }, 40s));
    std::this_thread::sleep_until(cut + 40s);

    alice_network.set_mode(Mode::Pass);
    relay_network.set_mode(Mode::Pass);
    // Bob's open connections end as the backend runs again; his new ones are still refused.
    bob_network.cut();
    const auto alice_back = std::chrono::steady_clock::now();
    std::string shown;
    bool offline_seen = false;
    const bool bob_away_meanwhile = alice->wait_for([&](const q::AppState& s) {
        const std::string lines = lines_of_bob(s);
        if (gone_said(lines)) shown = lines;
        offline_seen = offline_seen || bob_reported_offline();
        return !s.connection.link_lost && offline_seen && std::chrono::steady_clock::now() - alice_back >= 30s;
    }, 45s);
    EXPECT_EQ(shown, "");
    ASSERT_TRUE(bob_away_meanwhile) << "the backend never said Bob was offline while Alice was back";

    bob_network.set_mode(Mode::Pass);
    ASSERT_TRUE(bob->wait_for([](const q::AppState& s) { return !s.connection.link_lost; }, 45s));
    const bool linked = alice->wait_for([&](const q::AppState& s) {
        const std::string lines = lines_of_bob(s);
        if (gone_said(lines)) shown = lines;
        return link_up(s, bob_id);
    }, 90s);
    EXPECT_EQ(shown, "");
    EXPECT_TRUE(linked);
    shut_links(*alice, *bob);
}

}  // namespace
