// The media of the message list end to end: attachments fetched into the image cache and
// decrypted, live messages that a stored page now holds, the scroll to the newest message and
// the local media a cleared chat takes along. Two accounts on two headless clients against one
// loopback backend.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <tuple>

#include "state/status_lines.hpp"
#include "two_friends.hpp"
#include "util/env_guard.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
namespace peer = quorvane::peer;
using quorvane::testing::LoopHarness;

namespace {

using namespace q::testing::two_friends;

class MessageMedia : public ::testing::Test {
protected:
    void SetUp() override { sign_in_both(alice, bob); }

    fx::LoopbackBackend& backend() { return alice.backend(); }
    // The live links of direct conversations find no relay here: nothing leaves the machine.
    EnvGuard no_relay{"TESSALOY_RELAY", "ws://127.0.0.1:1"};

    void announce(const std::string& conversation_id) {
        backend().push_socket_text(fx::Json{{"type", "message.new"}, {"channel", conversation_id}}.dump());
    }

    // Alice makes a group with Bob and waits for its key.
    std::string create_group() {
        alice.post(conversation(msg::GroupNameChanged{"Crew"}));
        alice.post(conversation(msg::ToggleGroupMember{bob_id}));
        alice.post(conversation(msg::CreateGroup{}));
        std::string id;
        EXPECT_TRUE(alice.wait_for([&](const q::AppState& s) {
            const auto& c = s.conversations;
            if (c.selected_conversation_kind != "group" || !c.selected_conversation_id || !s.crypto.group_keys) return false;
            id = *c.selected_conversation_id;
            return s.crypto.group_keys->get(id).has_value();
        }));
        return id;
    }

    // Alice sends a text with an image and waits until the backend took it.
    void send_with_image(const std::string& conversation_id, const std::string& text, std::vector<std::uint8_t> image) {
        const auto before = stored(backend(), conversation_id).size();
        alice.post(message(msg::AttachmentImagePicked{{q::PickedImage::Kind::Picked, std::move(image), "image/png"}}));
        alice.post(message(msg::MainViewInput2Changed{text}));
        alice.post(message(msg::SubmitComposer{}));
        ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
            return !s.conversations.sending && stored(backend(), conversation_id).size() == before + 1;
        }));
    }

    // Alice opens her direct conversation with Bob.
    void open_direct() {
        ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return !s.friends.friends.empty(); }));
        alice.post(conversation(msg::OpenDirectMessage{bob_id}));
        ASSERT_TRUE(alice.wait_for([](const q::AppState& s) {
            return s.conversations.selected_peer_user_id == bob_id && s.conversations.selected_conversation_id;
        }));
    }

    static q::StateMsg from(const std::string& peer_id, peer::PeerEvent e) {
        return q::StateMsg{q::PeerMsg{msg::PeerLinkEvent{peer_id, std::move(e)}}};
    }
    static std::vector<std::string> live_bodies(const q::AppState& s, const std::string& peer_id) {
        std::vector<std::string> bodies;
        if (auto it = s.peer.live_messages.find(peer_id); it != s.peer.live_messages.end())
            for (const auto& m : it->second) bodies.push_back(m.body);
        return bodies;
    }

    // Counts the message pages a client took in, so a test knows a redelivery was handled.
    static LoopHarness::Options counting(LoopHarness::Options o, std::atomic<int>& pages) {
        o.on_message = [&pages](const q::StateMsg& m) {
            const auto* result = std::get_if<q::ResultMsg>(&m);
            if (result && std::holds_alternative<msg::MessagesLoaded>(*result)) ++pages;
        };
        return o;
    }
    // Announces the conversation and waits until the client took the page it fetched.
    void redeliver(LoopHarness& h, std::atomic<int>& pages, const std::string& conversation_id) {
        const int before = pages;
        announce(conversation_id);
        ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return pages > before; }));
    }

    std::atomic<int> alice_pages{0}, bob_pages{0};
    LoopHarness alice{counting(alice_options(), alice_pages)};
    LoopHarness bob{counting(bob_options(alice), bob_pages)};
};

TEST_F(MessageMedia, EncryptedAttachmentsAreFetchedOnceAndDecryptedATamperedOneFails) {
    const std::string group = create_group();
    const std::vector<std::uint8_t> photo = {0x89, 'P', 'N', 'G', 1, 2, 3};
    send_with_image(group, "look", photo);
    send_with_image(group, "spoiled", {0x89, 'P', 'N', 'G', 9});

    // The backend holds ciphertext; the second file is damaged on the way.
    const auto records = stored(backend(), group);
    const std::string good_key = records[0].value("attachment_key", ""), bad_key = records[1].value("attachment_key", "");
    ASSERT_FALSE(good_key.empty());
    backend().with_data([&](fx::BackendData& d) {
        EXPECT_NE(d.world.files.at(good_key).bytes, std::string(photo.begin(), photo.end()));
        d.world.files.at(bad_key).bytes[0] ^= 1;
    });

    // Bob opens the group: his key arrives, the page reads and both attachments are fetched.
    announce(group);
    ASSERT_TRUE(bob.wait_for([&](const q::AppState& s) {
        return std::ranges::any_of(s.conversations.conversations, [&](const auto& c) { return c.conversation_id == group; });
    }));
    bob.post(conversation(msg::OpenConversation{group}));
    const std::string good = backend().base_url() + "/files/" + good_key, bad = backend().base_url() + "/files/" + bad_key;
    ASSERT_TRUE(bob.wait_for([&](const q::AppState& s) {
        return s.images.image_cache.contains(good) && s.images.failed_image_urls.contains(bad) &&
               s.images.images_in_flight.empty();
    }));
    EXPECT_EQ(bob.read([&](const q::AppState& s) { return *s.images.image_cache.at(good); }), photo);
    EXPECT_FALSE(bob.read([&](const q::AppState& s) { return s.images.image_cache.contains(bad); }));

    // Pages delivered again fetch nothing again, the failed one included.
    const std::string bob_token = bob.read([](const q::AppState& s) { return s.connection.session->token; });
    const auto bob_gets = [&](const std::string& key) {
        int n = 0;
        for (const auto& r : backend().requests())
            if (r.method == "GET" && r.target == "/files/" + key && r.header("authorization") == "Bearer " + bob_token) ++n;
        return n;
    };
    for (int i = 0; i < 2; ++i) redeliver(bob, bob_pages, group);
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) { return s.images.images_in_flight.empty(); }));
    EXPECT_EQ(bob_gets(good_key), 1);
    EXPECT_EQ(bob_gets(bad_key), 1);
}

// A photo's caption edited in a group: one sealed under the group key and one stored in clear
// (as from a client before the group had its key). The stored file stays as it was, so both
// sides show the new caption on it and open the photo's own bytes, also after a start with
// nothing cached.
TEST_F(MessageMedia, AnEditedCaptionKeepsItsGroupPhotoOpening) {
    const std::string group = create_group();
    struct Case {
        std::string caption, edited;
        std::vector<std::uint8_t> photo;
        bool sealed;
    };
    const std::vector<Case> cases{{"sealed look", "sealed, edited", {0x89, 'P', 'N', 'G', 4, 5, 6}, true},
                                  {"plain look", "plain, edited", {0x89, 'P', 'N', 'G', 7, 8}, false}};
    send_with_image(group, cases[0].caption, cases[0].photo);
    backend().with_data([&](fx::BackendData& d) {
        auto& list = d.world.messages[group];
        const auto& photo = cases[1].photo;
        d.world.files["plain-photo"] = fx::StoredFile{"attachment.png", "image/png", std::string(photo.begin(), photo.end())};
        fx::World::StoredMessage m;
        m.record = list.back().record;
        m.record["id"] = "m-plain-photo";
        m.record["body"] = cases[1].caption;
        m.record["encrypted"] = false;
        m.record["attachment_key"] = "plain-photo";
        m.record["created_at"] = list.back().record.value("created_at", 0.0) + 1;
        list.push_back(m);
    });
    announce(group);
    const auto row = [](const q::AppState& s, const std::string& body) -> const q::api::Message* {
        const auto& m = s.conversations.messages;
        const auto it = std::ranges::find(m, body, &q::api::Message::body);
        return it == m.end() ? nullptr : &*it;
    };
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) { return row(s, cases[0].caption) && row(s, cases[1].caption); }));

    for (const auto& c : cases) {
        const auto [id, encrypted] = alice.read([&](const q::AppState& s) {
            const auto* m = row(s, c.caption);
            return std::pair{m->id, m->encrypted};
        });
        EXPECT_EQ(encrypted, c.sealed) << c.caption;
        alice.post(message(msg::MessageMenuAction{id, c.caption, encrypted}));
        alice.post(message(msg::MainViewInput2Changed{c.edited}));
        const auto body_of = [&] {
            for (const auto& r : stored(backend(), group))
                if (r.value("id", "") == id) return r.value("body", "");
            return std::string();
        };
        const auto before = body_of();
        alice.post(message(msg::SubmitComposer{}));
        ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) { return !s.conversations.sending && body_of() != before; }))
            << c.caption;
        EXPECT_FALSE(alice.read([](const q::AppState& s) { return q::status::chat_text(s); })) << c.caption;
    }

    const auto shows_and_opens = [&](LoopHarness& h, const char* when) {
        for (const auto& c : cases) {
            EXPECT_TRUE(h.wait_for([&](const q::AppState& s) {
                const auto* m = row(s, c.edited);
                if (!m || m->attachment_url.empty()) return false;
                const auto image = s.images.image_cache.find(m->attachment_url);
                return image != s.images.image_cache.end() && image->second && *image->second == c.photo;
            })) << when << ": \"" << c.edited << "\" does not show its photo";
        }
    };
    // Bob opens the group only now: nothing of it is cached on his side.
    announce(group);
    ASSERT_TRUE(bob.wait_for([&](const q::AppState& s) {
        return std::ranges::any_of(s.conversations.conversations, [&](const auto& c) { return c.conversation_id == group; });
    }));
    bob.post(conversation(msg::OpenConversation{group}));
    shows_and_opens(bob, "bob");
    ASSERT_TRUE(alice.disk_settled());
    alice.restart_core();
    ASSERT_TRUE(alice.wait_for(session_ready));
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
        return std::ranges::any_of(s.conversations.conversations, [&](const auto& c) { return c.conversation_id == group; });
    }));
    alice.post(conversation(msg::OpenConversation{group}));
    shows_and_opens(alice, "alice started again");
}

TEST_F(MessageMedia, AStoredPageDropsTheLiveMessagesItHoldsAndScrollsWhenItGrows) {
    open_direct();
    const auto direct = alice.read([](const q::AppState& s) { return *s.conversations.selected_conversation_id; });
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return !s.conversations.messages_loading; }));
    const auto raised = [&] { return alice.read([](const q::AppState& s) { return s.conversations.scroll_to_latest; }); };
    const auto start = raised();

    // Bob's texts and a photo arrive over the link while his chat is open: each asks for a scroll.
    alice.post(from(bob_id, peer::ev::TextReceived{"hi there"}));
    alice.post(from(bob_id, peer::ev::TextReceived{"from long ago"}));
    alice.post(from(bob_id, peer::ev::PhotoReceived{{1, 2, 3}, "image/png"}));
    // A stranger's text is not in the open chat: no scroll.
    alice.post(from("u-stranger", peer::ev::TextReceived{"elsewhere"}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return live_bodies(s, "u-stranger").size() == 1; }));
    EXPECT_EQ(raised(), start + 3);
    EXPECT_EQ(alice.read([](const q::AppState& s) { return live_bodies(s, bob_id); }),
              (std::vector<std::string>{"hi there", "from long ago", ""}));

    // The stored history holds the first text as sent now and the second as sent 200 s ago.
    backend().with_data([&](fx::BackendData& d) {
        const double now = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::system_clock::now().time_since_epoch())
                                                   .count());
        for (const auto& [id, body, at] : {std::tuple{"m-1", "from long ago", now - 200'000}, std::tuple{"m-2", "hi there", now}}) {
            fx::World::StoredMessage m;
            m.record = {{"id", id},           {"conversation_id", direct}, {"author_id", bob_id},
                        {"author", {{"id", bob_id}, {"display_name", "bob"}}},
                        {"body", body},       {"kind", "text"},           {"encrypted", false},
                        {"created_at", at},   {"deleted", false},         {"pinned", false}};
            d.world.messages[direct].push_back(m);
        }
    });
    announce(direct);
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return s.conversations.messages.size() == 2; }));
    // Only the text the page holds within 120 s goes; the old one and the photo stay.
    EXPECT_EQ(alice.read([](const q::AppState& s) { return live_bodies(s, bob_id); }),
              (std::vector<std::string>{"from long ago", ""}));
    EXPECT_EQ(raised(), start + 4);

    // The same page again is no growth.
    redeliver(alice, alice_pages, direct);
    EXPECT_EQ(raised(), start + 4);
}

TEST_F(MessageMedia, ClearingAChatDropsOnlyItsOwnLocalMedia) {
    open_direct();
    alice.post(from(bob_id, peer::ev::PhotoReceived{{1, 1}, "image/png"}));
    alice.post(from("u-stranger", peer::ev::PhotoReceived{{2, 2}, "image/png"}));
    const auto key_of = [&](const std::string& peer_id) {
        return alice.read([&](const q::AppState& s) {
            const auto it = s.peer.live_messages.find(peer_id);
            return it == s.peer.live_messages.end() ? std::string() : it->second.front().attachment_url;
        });
    };
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return s.peer.live_messages.size() == 2; }));
    const std::string bobs = key_of(bob_id), strangers = key_of("u-stranger");
    ASSERT_TRUE(bobs.starts_with("vaultmedia:"));

    alice.post(message(msg::ToggleClearChatConfirm{}));
    alice.post(message(msg::ClearChat{}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) {
        return !s.conversations.clearing_chat && q::testing::shown_toast(s) && q::testing::shown_toast(s)->starts_with("Chat cleared");
    }));
    EXPECT_TRUE(alice.read([&](const q::AppState& s) {
        return !s.images.image_cache.contains(bobs) && !s.peer.live_messages.contains(bob_id) &&
               s.images.image_cache.contains(strangers) && s.peer.live_messages.at("u-stranger").size() == 1;
    }));
}

}  // namespace
