// Direct messages over the live link, end to end: two headless clients against one loopback
// backend and a loopback relay, with the shipped waits of the link.
#include <gtest/gtest.h>

#include "crypto/base64.hpp"
#include "crypto/stores/identity_file.hpp"
#include "crypto/stores/protected_file.hpp"
#include "relay_server/test_relay.hpp"
#include "runtime/runtime.hpp"
#include "state/status_lines.hpp"
#include "tessaloy/identity.hpp"
#include "two_friends.hpp"
#include "util/env_guard.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

using namespace q::testing::two_friends;

auto link_up_with(const std::string& peer) {
    return [peer](const q::AppState& s) {
        const auto it = s.peer.peer_link_up.find(peer);
        return it != s.peer.peer_link_up.end() && it->second;
    };
}

auto live_has(const std::string& peer, const std::string& body) {
    return [peer, body](const q::AppState& s) {
        const auto it = s.peer.live_messages.find(peer);
        if (it == s.peer.live_messages.end()) return false;
        return std::ranges::any_of(it->second, [&](const q::api::Message& m) { return m.body == body; });
    };
}

class PeerRoad : public ::testing::Test {
protected:
    void SetUp() override { sign_in_both(alice, bob); }

    // Both links end before the clients go: a runtime torn down under a connected relay link
    // destroys its pumps with it, which the transport's pipe does not survive.
    void TearDown() override {
        if (leave_links_up_) return;
        for (auto* h : {&alice, &bob}) {
            const std::string other = h == &alice ? bob_id : alice_id;
            auto handle = h->read([&](const q::AppState& s) -> std::optional<q::peer::PeerLinkHandle> {
                const auto it = s.peer.peer_links.find(other);
                if (it == s.peer.peer_links.end()) return std::nullopt;
                return it->second;
            });
            if (handle) q::peer::send_peer_command(*handle, q::peer::cmd::Shutdown{});
        }
        for (auto* h : {&alice, &bob}) {
            EXPECT_TRUE(h->wait_for([](const q::AppState& s) {
                return std::ranges::none_of(s.peer.peer_link_up, [](const auto& e) { return e.second; });
            }, std::chrono::seconds(40)));
        }
    }

    fx::LoopbackBackend& backend() { return alice.backend(); }

    std::vector<fx::Json> stored(const std::string& conversation_id) {
        return q::testing::two_friends::stored(backend(), conversation_id);
    }
    bool wait_stored(LoopHarness& h, const std::string& conversation_id, std::size_t count) {
        return h.wait_for([&, conversation_id, count](const q::AppState&) { return stored(conversation_id).size() >= count; });
    }

    // Each asks to open the conversation from the friend's row, once the friends list shows it.
    void open_from_friend_rows() {
        for (auto* h : {&alice, &bob}) {
            const std::string other = h == &alice ? bob_id : alice_id;
            ASSERT_TRUE(h->wait_for([&](const q::AppState& s) {
                return std::ranges::any_of(s.friends.friends, [&](const q::api::Friend& f) { return f.user_id == other; });
            }));
        }
        alice.post(conversation(msg::OpenDirectMessage{bob_id}));
        bob.post(conversation(msg::OpenDirectMessage{alice_id}));
    }

    // Each opens the conversation from the friend's row, which the friends list shows first.
    void open_direct() {
        ASSERT_NO_FATAL_FAILURE(open_from_friend_rows());
        std::string id;
        for (auto* h : {&alice, &bob}) {
            ASSERT_TRUE(h->wait_for([&](const q::AppState& s) {
                if (s.conversations.selected_conversation_kind != "direct" || !s.conversations.selected_conversation_id)
                    return false;
                id = *s.conversations.selected_conversation_id;
                return true;
            }));
        }
        // A realtime frame brings the conversation into both lists: the host publishes its
        // invite with the direct conversation it finds there.
        backend().push_socket_text(fx::Json{{"type", "message.new"}, {"channel", id}}.dump());
        for (auto* h : {&alice, &bob}) {
            ASSERT_TRUE(h->wait_for([&](const q::AppState& s) {
                return std::ranges::any_of(s.conversations.conversations,
                                           [&](const q::api::Conversation& c) { return c.conversation_id == id; });
            }));
        }
    }

    // Each client keeps its identity in its own data folder.
    std::string key_id(const std::string& user) {
        auto keys = q::crypto::load_or_create_identity((user == alice_id ? alice : bob).data_dir(), user);
        return q::crypto::key_fingerprint(keys->public_b64);
    }

    // The relay runs on a runtime of its own; the clients find it through the environment.
    q::runtime::Runtime relay_rt{1};
    std::unique_ptr<tessaloy::test::TestRelay> relay =
        std::make_unique<tessaloy::test::TestRelay>(q::runtime::asio::make_strand(relay_rt.executor()));
    EnvGuard relay_env{"TESSALOY_RELAY", relay->base_url().c_str()};
    bool leave_links_up_ = false;  // the clients stop under connected links, as a quit does
    LoopHarness alice{alice_options()};
    LoopHarness bob{bob_options(alice)};
};

TEST_F(PeerRoad, LinkUpTextsBothWaysAndAPhotoWithItsCaption) {
    open_direct();
    ASSERT_TRUE(alice.wait_for(link_up_with(bob_id), std::chrono::seconds(60)));
    ASSERT_TRUE(bob.wait_for(link_up_with(alice_id), std::chrono::seconds(60)));
    const auto direct = alice.read([](const q::AppState& s) { return *s.conversations.selected_conversation_id; });

    // Both sides see each other's key.
    const auto alice_view = alice.read([&](const q::AppState& s) {
        return std::tuple{q::status::link_text(s, bob_id), s.peer.peer_transport.at(bob_id),
                          s.peer.peer_key_id.at(bob_id), s.peer.peer_emoji_fingerprint.at(bob_id),
                          s.peer.peer_key_state.at(bob_id).trust};
    });
    EXPECT_EQ(std::get<0>(alice_view), "Secure channel ready");
    EXPECT_EQ(std::get<1>(alice_view), "relay");
    EXPECT_EQ(std::get<2>(alice_view), key_id(bob_id));
    EXPECT_EQ(std::get<4>(alice_view), q::crypto::PeerTrust::NotVerified);
    EXPECT_EQ(bob.read([&](const q::AppState& s) { return s.peer.peer_emoji_fingerprint.at(alice_id); }),
              std::get<3>(alice_view));

    // A text each way: live on the other side at once, and a history copy that the backend holds
    // only as ciphertext.
    alice.post(message(msg::MainViewInput2Changed{"hello bob"}));
    alice.post(message(msg::SubmitComposer{}));
    ASSERT_TRUE(bob.wait_for(live_has(alice_id, "hello bob")));
    ASSERT_TRUE(alice.wait_for(live_has(bob_id, "hello bob")));  // the local echo
    bob.post(message(msg::MainViewInput2Changed{"hi alice"}));
    bob.post(message(msg::SubmitComposer{}));
    ASSERT_TRUE(alice.wait_for(live_has(bob_id, "hi alice")));
    ASSERT_TRUE(wait_stored(alice, direct, 2));
    for (const auto& record : stored(direct)) {
        const std::string body = record.value("body", "");
        EXPECT_TRUE(record.value("encrypted", false)) << record.dump();
        EXPECT_EQ(body.find("hello"), std::string::npos);
        EXPECT_EQ(body.find("hi alice"), std::string::npos);
    }
    const auto received = bob.read([&](const q::AppState& s) { return s.peer.live_messages.at(alice_id).front(); });
    EXPECT_EQ(received.author_id, alice_id);
    EXPECT_EQ(received.author_name, "alice");
    EXPECT_EQ(received.id.rfind("peer-in-", 0), 0u);
    EXPECT_TRUE(received.encrypted);

    // A photo with a caption: both travel, and the history copy carries them together.
    const std::vector<std::uint8_t> photo(70'000, 0x42);
    alice.post(message(msg::AttachmentImagePicked{q::PickedImage{q::PickedImage::Kind::Picked, photo, "image/png"}}));
    alice.post(message(msg::MainViewInput2Changed{"look at this"}));
    alice.post(message(msg::SubmitComposer{}));
    ASSERT_TRUE(bob.wait_for(live_has(alice_id, "look at this")));
    const auto photo_seen = bob.read([&](const q::AppState& s) {
        for (const auto& m : s.peer.live_messages.at(alice_id))
            if (!m.attachment_url.empty()) return *s.images.image_cache.at(m.attachment_url) == photo;
        return false;
    });
    EXPECT_TRUE(photo_seen);
    EXPECT_TRUE(alice.read([](const q::AppState& s) {
        return s.conversations.composer_text.empty() && !s.conversations.composer_attachment;
    }));
    ASSERT_TRUE(wait_stored(alice, direct, 3));
}

// A direct chat opened before either client knows it: the host's first offer waits for the
// conversation list to hold the chat instead of failing, so the header never says the offer
// could not go out, and the link comes up with that first offer.
// The conversation lists' answers wait from the start: a chat opened is known to neither list.
class PeerRoadUnlisted : public PeerRoad {
protected:
    void SetUp() override {
        backend().hold_until_released("GET", "/conversations");
        PeerRoad::SetUp();
    }
};

TEST_F(PeerRoadUnlisted, AChatOpenedBeforeItIsKnownOffersItsLinkOnceItIs) {
    const bool alice_hosts = q::peer::peer_role(alice_id, bob_id) == q::peer::PeerRole::Host;
    LoopHarness& host = alice_hosts ? alice : bob;
    const std::string guest_id = alice_hosts ? bob_id : alice_id;
    std::vector<std::string> said;  // the host's statuses for the guest, each change once
    auto noting = [&](auto done) {
        return [&, done](const q::AppState& s) {
            const std::string line = q::status::link_text(s, guest_id);
            if (s.peer.peer_link_said.contains(guest_id) && (said.empty() || said.back() != line)) said.push_back(line);
            return done(s);
        };
    };
    ASSERT_NO_FATAL_FAILURE(open_from_friend_rows());
    std::string id;
    ASSERT_TRUE(host.wait_for(noting([&](const q::AppState& s) {
        if (s.conversations.selected_conversation_kind != "direct" || !s.conversations.selected_conversation_id) return false;
        id = *s.conversations.selected_conversation_id;
        return true;
    })));
    // The host's link has made its invite while its conversation list lacks the chat.
    ASSERT_TRUE(host.wait_for(noting([&](const q::AppState&) {
        return std::ranges::any_of(said, [](const std::string& t) {
            return t == "Offering the link to the other side…" || t.starts_with("Could not offer");
        });
    }), std::chrono::seconds(20))) << ::testing::PrintToString(said);
    EXPECT_FALSE(host.read([&](const q::AppState& s) {
        return std::ranges::any_of(s.conversations.conversations,
                                   [&](const q::api::Conversation& c) { return c.conversation_id == id; });
    }));
    // The lists' answers, and a realtime frame, bring the chat into both lists; the waiting offer goes out.
    backend().clear_answers();
    backend().push_socket_text(fx::Json{{"type", "message.new"}, {"channel", id}}.dump());
    ASSERT_TRUE(host.wait_for(noting(link_up_with(guest_id)), std::chrono::seconds(60)));
    ASSERT_TRUE((alice_hosts ? bob : alice).wait_for(link_up_with(alice_hosts ? alice_id : bob_id), std::chrono::seconds(60)));
    for (const auto& text : said) EXPECT_FALSE(text.starts_with("Could not offer the link")) << text;
    EXPECT_EQ(std::ranges::count(said, std::string("Trying the secure link again (2 of 8)…")), 0)
        << "the first offer brought the link up";
    EXPECT_EQ(said.back(), "Secure channel ready");
}

TEST_F(PeerRoad, ALinkThatEndsClosesTheOtherSideAndTheLinksMeetAgain) {
    open_direct();
    ASSERT_TRUE(alice.wait_for(link_up_with(bob_id), std::chrono::seconds(60)));
    ASSERT_TRUE(bob.wait_for(link_up_with(alice_id), std::chrono::seconds(60)));

    // Bob's link ends; the relay closes Alice's side, which her keepalive notices.
    {
        auto handle = bob.read([](const q::AppState& s) { return s.peer.peer_links.at(alice_id); });
        q::peer::send_peer_command(handle, q::peer::cmd::Shutdown{});
    }
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return !link_up_with(bob_id)(s); }, std::chrono::seconds(40)));
    const auto closed = alice.read([](const q::AppState& s) { return q::status::link_text(s, bob_id); });
    EXPECT_NE(closed, "Secure channel ready");
    // Sending meanwhile fails with the link's own status, never with the stale "ready".
    alice.post(message(msg::MainViewInput2Changed{"anyone there?"}));
    alice.post(message(msg::SubmitComposer{}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return s.conversations.chat_line.has_value(); }));
    const auto error = alice.read([](const q::AppState& s) { return *q::status::chat_text(s); });
    EXPECT_NE(error, "Secure channel ready");
    EXPECT_NE(error, "");

    // Both links start again: a new invite, and the two meet again.
    ASSERT_TRUE(alice.wait_for(link_up_with(bob_id), std::chrono::seconds(60)));
    ASSERT_TRUE(bob.wait_for(link_up_with(alice_id), std::chrono::seconds(60)));
    bob.post(message(msg::MainViewInput2Changed{"back again"}));
    bob.post(message(msg::SubmitComposer{}));
    ASSERT_TRUE(alice.wait_for(live_has(bob_id, "back again")));
}

// Clearing a direct chat tells the peer over the link: its copy of the chat goes too.
TEST_F(PeerRoad, ClearingADirectChatClearsThePeersCopy) {
    open_direct();
    ASSERT_TRUE(alice.wait_for(link_up_with(bob_id), std::chrono::seconds(60)));
    ASSERT_TRUE(bob.wait_for(link_up_with(alice_id), std::chrono::seconds(60)));
    alice.post(message(msg::MainViewInput2Changed{"soon gone"}));
    alice.post(message(msg::SubmitComposer{}));
    ASSERT_TRUE(bob.wait_for(live_has(alice_id, "soon gone")));

    alice.post(message(msg::ToggleClearChatConfirm{}));
    alice.post(message(msg::ClearChat{}));
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) {
        return q::testing::shown_toast(s) == "Peer cleared this chat" && !s.peer.live_messages.contains(alice_id);
    }));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) {
        return !s.conversations.clearing_chat && !s.peer.live_messages.contains(bob_id);
    }));
    // The request is no message: neither side shows it, and the link carries on.
    bob.post(message(msg::MainViewInput2Changed{"still here"}));
    bob.post(message(msg::SubmitComposer{}));
    ASSERT_TRUE(alice.wait_for(live_has(bob_id, "still here")));
    EXPECT_FALSE(alice.read([](const q::AppState& s) {
        return std::ranges::any_of(s.peer.live_messages.at(bob_id),
                                   [](const q::api::Message& m) { return m.body.find('\x1e') != std::string::npos; });
    }));
}

// A verified peer's link takes the verified key only. When the backend hands out another key
// for Bob, Alice's link ends and does not come back, the header shows the key as changed, and
// her texts go nowhere live.
TEST_F(PeerRoad, AVerifiedPeerWhosePublishedKeyChangesGetsNoLink) {
    open_direct();
    ASSERT_TRUE(alice.wait_for(link_up_with(bob_id), std::chrono::seconds(60)));
    ASSERT_TRUE(bob.wait_for(link_up_with(alice_id), std::chrono::seconds(60)));
    // "Verify", and the answer that Bob sees the same code.
    alice.post(conversation(msg::CompareVerifyCodes{}));
    alice.post(conversation(msg::VerifyCodesMatch{}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) {
        return s.peer.peer_key_state.at(bob_id).trust == q::crypto::PeerTrust::Verified;
    }));

    // Someone swaps the key the backend publishes for Bob.
    const auto swapped = q::crypto::base64_encode(tessaloy::Identity::generate()->public_key);
    backend().with_data([&](fx::BackendData& d) { d.world.users[bob_id]["public_key"] = swapped; });
    backend().push_socket_text(R"({"type":"presence"})");
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) {
        const auto state = s.peer.peer_key_state.find(bob_id);
        return state != s.peer.peer_key_state.end() && state->second.trust == q::crypto::PeerTrust::Changed &&
               !link_up_with(bob_id)(s) && !s.peer.peer_links.contains(bob_id);
    }, std::chrono::seconds(20)));
    EXPECT_EQ(alice.read([](const q::AppState& s) { return q::status::link_text(s, bob_id); }),
              "Security key changed");

    alice.post(message(msg::MainViewInput2Changed{"for bob only"}));
    alice.post(message(msg::SubmitComposer{}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) {
        return q::status::chat_text(s) == "Security key changed";
    }));
    // No new link starts while the key shows as changed, and nothing reached Bob.
    EXPECT_FALSE(alice.wait_for(link_up_with(bob_id), std::chrono::seconds(3)));
    EXPECT_FALSE(alice.read([](const q::AppState& s) { return s.peer.peer_links.contains(bob_id); }));
    EXPECT_FALSE(bob.read(live_has(alice_id, "for bob only")));
    EXPECT_EQ(alice.read([](const q::AppState& s) { return s.conversations.composer_text; }), "for bob only");
}

}  // namespace

// Quitting during a live conversation: each client stops with its link connected.
TEST_F(PeerRoad, ClientsStopCleanlyWithTheirLinksUp) {
    open_direct();
    ASSERT_TRUE(alice.wait_for(link_up_with(bob_id), std::chrono::seconds(60)));
    ASSERT_TRUE(bob.wait_for(link_up_with(alice_id), std::chrono::seconds(60)));
    leave_links_up_ = true;
}
