#pragma once
// Two befriended accounts, Alice and Bob, on two headless clients: Alice's client serves the
// loopback backend, Bob's talks to the same one. Shared by the end-to-end conversation tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loop_harness.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "routes_social.hpp"

namespace quorvane::testing::two_friends {

inline const std::string alice_id = "u-alice";  // the smaller id: Alice hosts a live link
inline const std::string bob_id = "u-bob";

inline bool session_ready(const AppState& s) {
    return s.connection.session && s.connection.session->email_verified && s.crypto.own_public_key;
}

inline void sign_in(LoopHarness& h, const std::string& username) {
    ASSERT_TRUE(h.wait_for([](const AppState& s) { return s.connection.client != nullptr; }));
    h.post(ConnectionMsg{msg::SetAuthMode{0}});
    h.post(ConnectionMsg{msg::AuthInput1Changed{username}});
    h.post(ConnectionMsg{msg::AuthInput2Changed{"pw-" + username}});
    h.post(ConnectionMsg{msg::SubmitAuthForm{}});
    ASSERT_TRUE(h.wait_for(session_ready));
}

inline StateMsg message(MessagesMsg m) { return StateMsg{std::move(m)}; }
inline StateMsg conversation(ConversationsMsg m) { return StateMsg{std::move(m)}; }

//! Alice's client: the conversation, social and misc routes, both accounts, and their friendship.
inline LoopHarness::Options alice_options() {
    LoopHarness::Options o;
    o.serve = [](fixtures::LoopbackBackend& b) {
        fixtures::add_conv_routes(b);
        auto social = std::make_shared<fixtures::SocialState>();
        fixtures::add_social_routes(b, social);
        fixtures::add_misc_routes(b);
        b.with_data([&](fixtures::BackendData& d) {
            for (const auto& [id, name] : {std::pair{alice_id, "alice"}, std::pair{bob_id, "bob"}}) {
                d.world.add_user(id, name, {}, {{"email", name + std::string("@example.org")}, {"email_verified", true}});
                d.world.passwords[id] = "pw-" + std::string(name);
            }
            social->befriend(alice_id, bob_id);
        });
    };
    return o;
}

//! Alice's client as the core that only serves the backend: each write reaches the other
//! clients' lists at once, as the backend tells its sockets.
inline LoopHarness::Options world_options() {
    LoopHarness::Options o = alice_options();
    o.announce_writes = true;
    return o;
}

//! Bob's client, on Alice's backend.
inline LoopHarness::Options bob_options(LoopHarness& alice) {
    LoopHarness::Options o;
    o.api_url = alice.backend().base_url();
    return o;
}

//! Signs both in and waits until each has published its key (group keys are sealed for both)
//! and has its realtime socket open: a frame the backend pushes before a socket opens never
//! reaches that client, and its lists learn of the change only at their next period.
inline void sign_in_both(LoopHarness& alice, LoopHarness& bob) {
    sign_in(alice, "alice");
    sign_in(bob, "bob");
    for (auto* h : {&alice, &bob}) {
        const std::string id = h == &alice ? alice_id : bob_id;
        ASSERT_TRUE(h->wait_for([&](const AppState&) {
            bool published = false;
            alice.backend().with_data([&](fixtures::BackendData& d) { published = d.world.users[id].contains("public_key"); });
            return published;
        }));
        const std::string token = h->read([](const AppState& s) { return s.connection.session->token; });
        ASSERT_TRUE(h->wait_for([&](const AppState&) {
            return std::ranges::count(alice.backend().open_socket_tokens(), token) > 0;
        })) << id << "'s realtime socket does not open";
    }
}

//! Signed in on `world`'s backend as `name`, this client's key published there and its realtime
//! socket open: a frame told before the socket opens never reaches the client.
inline void sign_in_on_world(LoopHarness& world, LoopHarness& h, const std::string& name, const std::string& id) {
    sign_in(h, name);
    const std::string own = h.read([](const AppState& s) { return *s.crypto.own_public_key; });
    ASSERT_TRUE(h.wait_for([&](const AppState&) {
        bool published = false;
        world.backend().with_data([&](fixtures::BackendData& d) { published = d.world.users[id].value("public_key", "") == own; });
        return published;
    })) << name << "'s key is not published";
    const std::string token = h.read([](const AppState& s) { return s.connection.session->token; });
    ASSERT_TRUE(h.wait_for([&](const AppState&) {
        return std::ranges::count(world.backend().open_socket_tokens(), token) > 0;
    })) << name << "'s realtime socket does not open";
}

//! Opens the direct conversation from the friend's row, once the friend is listed.
inline void open_direct(LoopHarness& h, const std::string& other) {
    ASSERT_TRUE(h.wait_for([&](const AppState& s) {
        return std::ranges::any_of(s.friends.friends, [&](const api::Friend& f) { return f.user_id == other; });
    }));
    h.post(StateMsg{ConversationsMsg{msg::OpenDirectMessage{other}}});
    ASSERT_TRUE(h.wait_for([&](const AppState& s) {
        return s.conversations.selected_conversation_kind == "direct" && s.conversations.selected_conversation_id &&
               std::ranges::any_of(s.conversations.conversations, [&](const api::Conversation& c) {
                   return c.conversation_id == *s.conversations.selected_conversation_id;
               });
    }));
}

//! The live link with `peer` is up.
inline bool link_up(const AppState& s, const std::string& peer) {
    const auto it = s.peer.peer_link_up.find(peer);
    return it != s.peer.peer_link_up.end() && it->second;
}

//! Ends each client's live link with the other before the clients stop.
inline void shut_links(LoopHarness& alice, LoopHarness& bob) {
    for (auto* h : {&alice, &bob}) {
        const std::string other = h == &alice ? bob_id : alice_id;
        auto handle = h->read([&](const AppState& s) -> std::optional<peer::PeerLinkHandle> {
            const auto it = s.peer.peer_links.find(other);
            if (it == s.peer.peer_links.end()) return std::nullopt;
            return it->second;
        });
        if (handle) peer::send_peer_command(*handle, peer::cmd::Shutdown{});
    }
}

//! The message records the backend holds for a conversation.
inline std::vector<fixtures::Json> stored(fixtures::LoopbackBackend& backend, const std::string& conversation_id) {
    std::vector<fixtures::Json> out;
    backend.with_data([&](fixtures::BackendData& d) {
        for (const auto& m : d.world.messages[conversation_id]) out.push_back(m.record);
    });
    return out;
}

}  // namespace quorvane::testing::two_friends
