// Conversations and messages end to end: two accounts on two headless clients against one
// loopback backend, with real group keys, ciphertext on the backend and plaintext on both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <ranges>
#include <set>

#include "crypto/primitives.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/trust_store.hpp"
#include "state/status_lines.hpp"
#include "tessaloy/error.hpp"
#include "test_pki.hpp"
#include "two_friends.hpp"
#include "util/env_guard.hpp"
#include "util/raw_file.hpp"
#include "util/time_text.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

using namespace q::testing::two_friends;

// A plain text of bob's as the backend stores it.
fx::World::StoredMessage bobs_message(const std::string& conv, std::string id, std::string body, double at) {
    fx::World::StoredMessage m;
    m.record = {{"id", std::move(id)},     {"conversation_id", conv},
                {"author_id", bob_id},     {"author", {{"id", bob_id}, {"display_name", "bob"}}},
                {"body", std::move(body)}, {"kind", "text"},
                {"encrypted", false},      {"created_at", at},
                {"deleted", false},        {"pinned", false}};
    return m;
}

// The i-th of bob's numbered messages: "m-i", "words i".
fx::World::StoredMessage words_of_bob(const std::string& conv, int i, double at) {
    return bobs_message(conv, "m-" + std::to_string(i), "words " + std::to_string(i), at);
}

// A send request's message as the backend's own route would store it, with ids from `prefix`;
// stored only when `keep`. Gives the record the reply carries.
fx::Json take_sent(const fx::Request& req, fx::BackendData& d, const std::string& prefix, bool keep) {
    const fx::Json body = req.json();
    const std::string author = d.world.session_of(req)->user_id;
    auto& list = d.world.messages[req.params.at(0)];
    fx::World::StoredMessage m;
    m.record = {{"id", prefix + std::to_string(list.size())},
                {"conversation_id", req.params.at(0)},
                {"author_id", author},
                {"author", {{"id", author}, {"display_name", "alice"}}},
                {"body", body.value("body", "")},
                {"kind", "text"},
                {"encrypted", body.value("encrypted", false)},
                {"created_at", static_cast<double>(q::util::now_millis())},
                {"deleted", false},
                {"pinned", false}};
    if (keep) list.push_back(m);
    return m.record;
}

// Alice's client serves the backend; Bob's client talks to the same one.
class MessagesRoad : public ::testing::Test {
protected:
    void SetUp() override { sign_in_both(alice, bob); }

    fx::LoopbackBackend& backend() { return alice.backend(); }
    // The live links of direct conversations find no relay here: nothing leaves the machine.
    EnvGuard no_relay{"TESSALOY_RELAY", "ws://127.0.0.1:1"};

    // Waits, step by step of `h`, until the backend's world satisfies `pred`.
    bool wait_backend(LoopHarness& h, const std::function<bool(fx::World&)>& pred) {
        return h.wait_for([&](const q::AppState&) {
            bool ok = false;
            backend().with_data([&](fx::BackendData& d) { ok = pred(d.world); });
            return ok;
        });
    }
    static bool record_is(fx::World& w, const std::string& conversation_id, const std::string& id, const char* key,
                          bool value) {
        for (const auto& m : w.messages[conversation_id])
            if (m.record.value("id", "") == id) return m.record.value(key, !value) == value;
        return false;
    }

    std::vector<fx::Json> stored(const std::string& conversation_id) {
        return q::testing::two_friends::stored(backend(), conversation_id);
    }

    // A realtime frame wakes both clients' live lists of the conversation.
    void announce(const std::string& conversation_id) {
        backend().push_socket_text(fx::Json{{"type", "message.new"}, {"channel", conversation_id}}.dump());
    }

    // Alice makes the group "Crew" with Bob and waits for its key.
    std::string create_group(const std::string& previous = {}) {
        alice.post(conversation(msg::GroupNameChanged{"  Crew "}));
        alice.post(conversation(msg::ToggleGroupMember{bob_id}));
        alice.post(conversation(msg::CreateGroup{}));
        std::string id;
        EXPECT_TRUE(alice.wait_for([&](const q::AppState& s) {
            const auto& c = s.conversations;
            if (c.selected_conversation_kind != "group" || !c.selected_conversation_id || !s.crypto.group_keys) return false;
            if (!s.crypto.group_keys->get(*c.selected_conversation_id)) return false;
            id = *c.selected_conversation_id;
            return id != previous && c.selected_conversation_title == "Crew" && !c.group_create_open && c.group_members.empty();
        }));
        return id;
    }

    // A conversation opens from its row only: the list must show that one, not merely some other
    // (the two friends' direct conversation often comes first).
    static auto lists(const std::string& id) {
        return [id](const q::AppState& s) {
            return std::ranges::any_of(s.conversations.conversations,
                                       [&](const q::api::Conversation& c) { return c.conversation_id == id; });
        };
    }

    // Bob opens a conversation once his list shows it.
    void bob_opens(const std::string& id) {
        announce(id);
        ASSERT_TRUE(bob.wait_for(lists(id)));
        bob.post(conversation(msg::OpenConversation{id}));
    }

    // Types and sends, then waits until the send was handled and any task it started ended.
    static void send(LoopHarness& h, const std::string& text) {
        h.post(message(msg::MainViewInput2Changed{text}));
        submit(h);
    }
    // The report menu's target serves as a marker: messages are handled in order, so once it
    // shows, the send before it was handled.
    static void submit(LoopHarness& h) {
        static int next = 0;
        const std::string marker = "marker-" + std::to_string(++next);
        h.post(message(msg::SubmitComposer{}));
        h.post(message(msg::MainViewInput1Changed{marker}));
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
            return s.conversations.report_target == marker && !s.conversations.sending;
        }));
        h.post(message(msg::CloseReportMenu{}));
    }

    static auto shows(const std::string& body) {
        return [body](const q::AppState& s) {
            return std::ranges::any_of(s.conversations.messages, [&](const q::api::Message& m) { return m.body == body; });
        };
    }

    static std::string id_of(const q::AppState& s, const std::string& body) {
        for (const auto& m : s.conversations.messages)
            if (m.body == body) return m.id;
        return {};
    }

    LoopHarness alice{alice_options()};
    LoopHarness bob{bob_options(alice)};
};

TEST_F(MessagesRoad, AGroupMessageIsCiphertextOnTheBackendAndPlainTextOnBothClients) {
    const std::string group = create_group();
    ASSERT_FALSE(group.empty());
    send(alice, "hello @bob");
    EXPECT_FALSE(alice.read([](const q::AppState& s) { return q::status::chat_text(s); }));

    const auto records = stored(group);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].value("encrypted", false));
    const std::string body = records[0].value("body", "");
    EXPECT_EQ(body.find("hello"), std::string::npos);
    EXPECT_TRUE(body.starts_with("VkdLM")) << body;  // base64 of the "VGK1" tag

    announce(group);
    EXPECT_TRUE(alice.wait_for(shows("hello @bob")));
    // The composer is emptied only once the backend took the message.
    EXPECT_TRUE(alice.read([](const q::AppState& s) { return s.conversations.composer_text.empty(); }));

    // Bob has no key yet: opening the group fetches his sealed package, and the page reads.
    bob_opens(group);
    EXPECT_TRUE(bob.wait_for(shows("hello @bob")));
    EXPECT_TRUE(bob.read([&](const q::AppState& s) {
        return s.crypto.group_keys && s.crypto.group_keys->get(group) == alice.read([&](const q::AppState& a) {
                   return a.crypto.group_keys->get(group);
               });
    }));

    // Bob answers with a reply; Alice sees both, the quote decrypted.
    const auto quoted = bob.read([](const q::AppState& s) { return id_of(s, "hello @bob"); });
    bob.post(message(msg::ReplyToMessage{quoted, "alice", "hello @bob"}));
    send(bob, "hi alice");
    announce(group);
    ASSERT_TRUE(alice.wait_for(shows("hi alice")));
    EXPECT_TRUE(alice.read([](const q::AppState& s) {
        for (const auto& m : s.conversations.messages)
            if (m.body == "hi alice") return m.reply_to && m.reply_to->snippet == "hello @bob";
        return false;
    }));
    EXPECT_FALSE(bob.read([](const q::AppState& s) { return s.conversations.reply_target.has_value(); }));
}

TEST_F(MessagesRoad, AChannelMessageWaitsForItsKeyAndGoesOutSealed) {
    std::string channel = "c-general";
    backend().with_data([&](fx::BackendData& d) {
        d.world.conversations.push_back({channel, "channel", "general", {alice_id, bob_id}, 0, {}, 0});
    });
    announce(channel);
    ASSERT_TRUE(alice.wait_for(lists(channel)));
    // Sent at once on opening, before the key can be there: the message waits for the key and
    // then goes out by itself, sealed, never in clear; Send is pressed once only.
    alice.post(conversation(msg::OpenConversation{channel}));
    send(alice, "sealed");
    for (const auto& record : stored(channel)) {
        EXPECT_TRUE(record.value("encrypted", false));
        EXPECT_NE(record.value("body", ""), "sealed");
    }
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
        return s.crypto.group_keys && s.crypto.group_keys->get(channel).has_value();
    }));
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
        return !stored(channel).empty() && s.conversations.composer_text.empty() && !s.conversations.sending;
    }));
    const auto records = stored(channel);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].value("encrypted", false));
    EXPECT_NE(records[0].value("body", ""), "sealed");
    // Bob opens the channel later: its key reaches him, and he reads it.
    bob_opens(channel);
    EXPECT_TRUE(bob.wait_for(shows("sealed")));
}

TEST_F(MessagesRoad, EditReactPinDeleteAndPurge) {
    const std::string group = create_group();
    send(alice, "first draft");
    send(alice, "keep me");
    send(alice, "gone for good");
    announce(group);
    ASSERT_TRUE(alice.wait_for(shows("gone for good")));
    const auto draft = alice.read([](const q::AppState& s) { return id_of(s, "first draft"); });
    const auto kept = alice.read([](const q::AppState& s) { return id_of(s, "keep me"); });
    const auto purged = alice.read([](const q::AppState& s) { return id_of(s, "gone for good"); });

    // The edit is sealed again under the group key.
    alice.post(message(msg::MessageMenuAction{draft, "first draft", true}));
    alice.post(message(msg::MainViewInput2Changed{"final text"}));
    alice.post(message(msg::SubmitComposer{}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Message updated"; }));
    EXPECT_TRUE(alice.read([](const q::AppState& s) {
        return !s.conversations.editing_message_id && s.conversations.composer_text.empty();
    }));
    announce(group);
    ASSERT_TRUE(alice.wait_for(shows("final text")));
    for (const auto& r : stored(group)) {
        if (r.value("id", "") == draft) {
            EXPECT_NE(r.value("body", ""), "final text");
        }
    }

    // A reaction added, then removed: applied locally only after the backend took it.
    auto reactions = [&](const q::AppState& s) {
        for (const auto& m : s.conversations.messages)
            if (m.id == kept) return m.reactions;
        return std::vector<q::api::Reaction>{};
    };
    alice.post(message(msg::ToggleReaction{kept, "👍"}));
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
        return reactions(s) == std::vector<q::api::Reaction>{{"👍", 1, true}};
    }));
    alice.post(message(msg::ToggleReaction{kept, "👍"}));
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) { return reactions(s).empty(); }));
    backend().with_data([&](fx::BackendData& d) {
        for (const auto& m : d.world.messages[group]) {
            if (m.record.value("id", "") == kept) {
                EXPECT_TRUE(m.reactions.empty() || m.reactions.begin()->second.empty());
            }
        }
    });

    // Pin, then unpin: the pinned list follows through its live query.
    alice.post(message(msg::PinMessage{kept}));
    ASSERT_TRUE(wait_backend(alice, [&](fx::World& w) { return record_is(w, group, kept, "pinned", true); }));
    announce(group);
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
        return s.conversations.pinned_messages.size() == 1 && s.conversations.pinned_messages[0].id == kept &&
               s.conversations.pinned_messages[0].body == "keep me";
    })) << alice.read([](const q::AppState& s) {
        std::string out;
        for (const auto& m : s.conversations.pinned_messages) out += m.id + ":" + m.body + (m.encrypted ? " enc" : "") + "\n";
        return out;
    });
    alice.post(message(msg::UnpinMessage{kept}));
    ASSERT_TRUE(wait_backend(alice, [&](fx::World& w) { return record_is(w, group, kept, "pinned", false); }));
    announce(group);
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return s.conversations.pinned_messages.empty(); }));
    // Unpinning again fails: the error is a toast that says what was asked.
    alice.post(message(msg::UnpinMessage{kept}));
    ASSERT_TRUE(alice.wait_for(
        [](const q::AppState& s) { return q::testing::shown_toast(s) == "Could not unpin the message: Message is not pinned"; }));

    // Delete marks the message deleted; purge removes it from the backend.
    alice.post(message(msg::DeleteMessage{kept}));
    alice.post(message(msg::PurgeMessage{purged}));
    ASSERT_TRUE(wait_backend(alice, [&](fx::World& w) {
        return record_is(w, group, kept, "deleted", true) && w.messages[group].size() == 2;
    }));
    announce(group);
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
        bool deleted = false, present = false;
        for (const auto& m : s.conversations.messages) {
            deleted = deleted || (m.id == kept && m.deleted);
            present = present || m.id == purged;
        }
        return deleted && !present;
    }));
    EXPECT_FALSE(alice.read([](const q::AppState& s) { return q::status::chat_text(s); }));

    // Deleting someone else's message is refused and shown.
    bob_opens(group);
    ASSERT_TRUE(bob.wait_for(shows("final text")));
    bob.post(message(msg::DeleteMessage{draft}));
    EXPECT_TRUE(bob.wait_for([](const q::AppState& s) { return s.conversations.chat_line.has_value(); }));
}

TEST_F(MessagesRoad, AFailedSendKeepsTheComposerTextAndAttachment) {
    create_group();
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G'};
    alice.post(message(msg::AttachmentImagePicked{{q::PickedImage::Kind::Picked, png, "image/png"}}));
    backend().answer("POST", "/conversations/{}/messages", fx::Reply::json({{"error", "Database is down"}}, 500));
    send(alice, "do not lose me");
    EXPECT_TRUE(alice.read([&](const q::AppState& s) {
        const auto& c = s.conversations;
        return c.composer_text == "do not lose me" && c.composer_attachment && c.composer_attachment->bytes == png &&
               c.chat_line && !q::status::chat_text(s)->empty();
    }));

    // Send again once the backend is back: the text and the attachment go, the composer empties.
    backend().clear_answers();
    submit(alice);
    EXPECT_TRUE(alice.read([](const q::AppState& s) {
        return s.conversations.composer_text.empty() && !s.conversations.composer_attachment;
    }));
    const auto group = alice.read([](const q::AppState& s) { return *s.conversations.selected_conversation_id; });
    ASSERT_EQ(stored(group).size(), 1u);
    EXPECT_TRUE(stored(group)[0].contains("attachment_key"));
}

// A page of the open conversation that does not come (refused, cut off on its way, stalled
// past the client's time limit, or too large to read) is said, each in its own words, in the chat with Retry, and the list shows what it holds
// instead of "Loading…"; the live query asks again by itself on its back-off (the shipped one), and
// once the backend answers the page shows and the line goes. Retry asks again at once.
TEST_F(MessagesRoad, AHistoryPageThatDoesNotComeIsSaidWithRetryAndAskedAgain) {
    const struct {
        const char* name;
        fx::Reply reply;
        std::string said;
    } cases[] = {
        {"refused", fx::Reply::json({{"error", "unavailable"}}, 503), "the server refused them"},
        {"cut off", fx::Reply::with_mode(fx::Reply::Mode::HeadThenClose), "the server did not answer in time"},
        {"stalled on its way", fx::Reply::with_mode(fx::Reply::Mode::HeadThenStall), "the server did not answer in time"},
        // Longer than the client reads (the shipped 64 MiB): cut at the limit, it is no lost answer.
        {"too large", fx::Reply::kept(200, std::make_shared<const std::string>(std::size_t{65} << 20, ' '), "application/json"),
         "the server's answer was too large to read"},
    };
    std::string group;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        group = create_group(group);
        send(alice, std::string("words of ") + c.name);
        backend().answer("GET", "/conversations/{}/messages", c.reply);
        bob_opens(group);
        const std::string line = "Could not load the messages: " + c.said;
        // A stalled reply is given up at the client's shipped time limit for a request (30 s).
        EXPECT_TRUE(bob.wait_for([&](const q::AppState& s) {
            return q::status::chat_text(s) == line && s.conversations.page_failed;
        }, std::chrono::seconds(45))) << bob.read([](const q::AppState& s) { return q::status::chat_text(s).value_or("(no line)"); });
        backend().clear_answers();
        EXPECT_TRUE(bob.wait_for(shows(std::string("words of ") + c.name), std::chrono::seconds(45)));
        EXPECT_TRUE(bob.read([](const q::AppState& s) { return !s.conversations.page_failed && !s.conversations.chat_line; }));
    }
    // Retry: refused again in another chat until the back-off has grown (five asks of Bob's page
    // and five of his pinned list, which ask alike: the next is 16 s away), then asked at once.
    group = create_group(group);
    send(alice, "asked again");
    backend().answer("GET", "/conversations/{}/messages", cases[0].reply);
    bob_opens(group);
    const std::string bobs = "Bearer " + bob.read([](const q::AppState& s) { return s.connection.session->token; });
    const auto asks = [&] {
        return std::ranges::count_if(backend().requests(), [&](const fx::RecordedRequest& r) {
            return r.method == "GET" && r.target.starts_with("/conversations/" + group + "/messages") &&
                   r.header("authorization") == bobs;
        });
    };
    ASSERT_TRUE(bob.wait_for([&](const q::AppState& s) { return s.conversations.page_failed && asks() >= 10; },
                             std::chrono::seconds(50)))
        << asks() << " asks";
    backend().clear_answers();
    bob.post(message(msg::RetryMessagesPage{}));
    EXPECT_TRUE(bob.wait_for(shows("asked again"), std::chrono::seconds(8)));
    EXPECT_FALSE(bob.read([](const q::AppState& s) { return s.conversations.page_failed; }));
}

// The composer empties as the send starts (the window's field empties at Send too), so what the
// user types while it is under way is all the composer holds afterwards; a send that fails puts
// its text back above that typing, so neither is lost. The backend holds the send's reply until
// the test lets it go.
TEST_F(MessagesRoad, TheComposerEmptiesAtSendAndKeepsWhatIsTypedMeanwhile) {
    const std::string group = create_group();
    std::promise<void> go;
    backend().route("POST", "/conversations/{}/messages",
                    [held = go.get_future().share()](const fx::Request& req, fx::BackendData& d) {
                        held.wait();
                        return fx::Reply::json({{"message", take_sent(req, d, "m-held-", true)}});
                    });
    alice.post(message(msg::MainViewInput2Changed{"on my way"}));
    alice.post(message(msg::SubmitComposer{}));
    EXPECT_TRUE(alice.wait_for([](const q::AppState& s) {
        const auto& c = s.conversations;
        return c.sending && c.composer_text.empty() && c.pending_send && c.pending_send->composer_text == "on my way";
    }));
    alice.post(message(msg::MainViewInput2Changed{"see you"}));
    go.set_value();
    announce(group);
    ASSERT_TRUE(alice.wait_for(shows("on my way")));
    EXPECT_TRUE(alice.wait_for([](const q::AppState& s) { return !s.conversations.sending; }));
    EXPECT_EQ(alice.read([](const q::AppState& s) { return s.conversations.composer_text; }), "see you");
    submit(alice);
    EXPECT_EQ(stored(group).size(), 2u);

    backend().answer("POST", "/conversations/{}/messages", fx::Reply::json({{"error", "Database is down"}}, 500));
    alice.post(message(msg::MainViewInput2Changed{"lost?"}));
    alice.post(message(msg::SubmitComposer{}));
    alice.post(message(msg::MainViewInput2Changed{"next"}));
    EXPECT_TRUE(alice.wait_for([](const q::AppState& s) {
        return !s.conversations.sending && q::status::chat_text(s) && s.conversations.composer_text == "lost?\nnext";
    }));
    EXPECT_EQ(stored(group).size(), 2u);
}

TEST_F(MessagesRoad, TheLengthLimitCountsScalars) {
    const std::string group = create_group();
    std::string longest;
    for (int i = 0; i < 4000; ++i) longest += "\U0001F600";
    struct Case {
        std::string text;
        bool sent;
    };
    for (const auto& [text, sent] : {Case{longest + "\U0001F600", false}, Case{"  " + longest + "\n", true}}) {
        const auto before = stored(group).size();
        send(alice, text);
        const auto error = alice.read([](const q::AppState& s) { return q::status::chat_text(s); });
        EXPECT_EQ(stored(group).size(), before + (sent ? 1 : 0));
        if (sent)
            EXPECT_FALSE(error);
        else
            EXPECT_EQ(error, "Message is too long (max 4000 characters)");
    }
}

TEST_F(MessagesRoad, ClearingOneChatLeavesAnotherChatsMessagesAndFiles) {
    const std::string first = create_group();
    send(alice, "in the first");
    const std::string second = create_group(first);
    ASSERT_NE(first, second);
    send(alice, "in the second");

    // Both chats have local history files and the direct peer's decrypt cache exists.
    const auto dir = alice.data_dir();
    const auto chats = q::crypto::vault_dir(dir, alice_id) / "chats";
    for (const auto& id : {first, second})
        write_raw(chats / (q::crypto::reduced_conversation_id(id) + ".bin"), "history");

    announce(first);
    ASSERT_TRUE(alice.wait_for(lists(first)));
    alice.post(conversation(msg::OpenConversation{first}));
    ASSERT_TRUE(alice.wait_for(shows("in the first")));
    alice.post(message(msg::ToggleClearChatConfirm{}));
    alice.post(message(msg::ClearChat{}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) {
        return !s.conversations.clearing_chat && q::testing::shown_toast(s) == "Chat cleared \u00b7 1 message removed from server";
    }));
    EXPECT_TRUE(stored(first).empty());
    EXPECT_EQ(stored(second).size(), 1u);
    // The files go by a job; its result is a step of its own.
    const auto first_file = chats / (q::crypto::reduced_conversation_id(first) + ".bin");
    EXPECT_TRUE(alice.wait_for([&](const q::AppState&) { return !std::filesystem::exists(first_file); }));
    EXPECT_TRUE(std::filesystem::exists(chats / (q::crypto::reduced_conversation_id(second) + ".bin")));

    alice.post(conversation(msg::OpenConversation{second}));
    EXPECT_TRUE(alice.wait_for(shows("in the second")));
}

// The clear's answer names its chat: when the user has opened another one meanwhile, that one
// keeps its history file, its messages and its composer.
TEST_F(MessagesRoad, AClearAnsweredAfterTheUserMovedOnClearsOnlyItsOwnChat) {
    const std::string first = create_group();
    send(alice, "in the first");
    const std::string second = create_group(first);
    send(alice, "in the second");
    const auto chats = q::crypto::vault_dir(alice.data_dir(), alice_id) / "chats";
    const auto file_of = [&](const std::string& id) { return chats / (q::crypto::reduced_conversation_id(id) + ".bin"); };
    for (const auto& id : {first, second}) write_raw(file_of(id), "history");

    // The backend holds the clear's answer until the test lets it go (at the latest when it ends).
    struct Gate {
        std::promise<void> promise;
        std::shared_future<void> opened = promise.get_future().share();
        bool open = false;
        void let_go() {
            if (!std::exchange(open, true)) promise.set_value();
        }
        ~Gate() { let_go(); }
    } gate;
    auto released = gate.opened;
    backend().route("DELETE", "/conversations/{}/messages", [released](const fx::Request& req, fx::BackendData& d) {
        released.wait();
        auto& held = d.world.messages[req.params.at(0)];
        const auto n = held.size();
        held.clear();
        return fx::Reply::json({{"deleted", n}});
    });

    announce(first);
    ASSERT_TRUE(alice.wait_for(lists(first)));
    alice.post(conversation(msg::OpenConversation{first}));
    ASSERT_TRUE(alice.wait_for(shows("in the first")));
    alice.post(message(msg::ToggleClearChatConfirm{}));
    alice.post(message(msg::ClearChat{}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return s.conversations.clearing_chat; }));
    // The local part goes at once, by a job whose result is a step of its own.
    EXPECT_TRUE(alice.wait_for([&](const q::AppState&) { return !std::filesystem::exists(file_of(first)); }));

    // The user moves on and starts typing before the backend answers.
    alice.post(conversation(msg::OpenConversation{second}));
    alice.post(message(msg::MainViewInput2Changed{"a draft"}));
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
        return s.conversations.selected_conversation_id == second && s.conversations.composer_text == "a draft";
    }));
    gate.let_go();
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) {
        return !s.conversations.clearing_chat && q::testing::shown_toast(s) == "Chat cleared \u00b7 1 message removed from server";
    }));
    EXPECT_TRUE(std::filesystem::exists(file_of(second)));
    EXPECT_TRUE(alice.wait_for(shows("in the second")));
    EXPECT_TRUE(alice.read([&](const q::AppState& s) {
        return s.conversations.selected_conversation_id == second && s.conversations.composer_text == "a draft";
    }));
    EXPECT_TRUE(stored(first).empty());
    EXPECT_EQ(stored(second).size(), 1u);
}

// A send whose request reached the backend but whose reply was lost: the composer keeps the text
// and says it may have been sent; sending it again looks at the newest page first and stores
// nothing twice. When the backend did not keep it, the second Send does send it.
TEST_F(MessagesRoad, ALostReplyNeverStoresAMessageTwice) {
    const std::string group = create_group();
    send(alice, "before");
    ASSERT_EQ(stored(group).size(), 1u);

    struct Plan {
        std::atomic<bool> keep{true};   // store the message
        std::atomic<int> drops{0};      // replies still to lose
    };
    auto plan = std::make_shared<Plan>();
    backend().route("POST", "/conversations/{}/messages", [plan](const fx::Request& req, fx::BackendData& d) {
        const fx::Json record = take_sent(req, d, "m-lost-", plan->keep);
        if (plan->drops.fetch_sub(1) > 0) return fx::Reply::with_mode(fx::Reply::Mode::DropNoReply);
        return fx::Reply::json({{"message", record}});
    });
    const auto posts = [&] {
        std::size_t n = 0;
        for (const auto& r : backend().requests()) n += r.method == "POST" && r.target.ends_with("/messages");
        return n;
    };

    // Kept, reply lost.
    plan->drops = 1;
    const auto before = posts();
    send(alice, "did it arrive?");
    EXPECT_EQ(posts(), before + 1);
    EXPECT_EQ(stored(group).size(), 2u);
    EXPECT_TRUE(alice.read([](const q::AppState& s) {
        return s.conversations.composer_text == "did it arrive?" && q::status::chat_text(s) &&
               q::status::chat_text(s)->find("may have been sent") != std::string::npos;
    }));
    submit(alice);
    EXPECT_EQ(posts(), before + 1);  // found on the page: not sent again
    EXPECT_EQ(stored(group).size(), 2u);
    EXPECT_TRUE(alice.read([](const q::AppState& s) {
        return s.conversations.composer_text.empty() && !q::status::chat_text(s) && !s.conversations.unconfirmed_send;
    }));

    // Lost with its reply: the second Send finds nothing and sends.
    plan->keep = false;
    plan->drops = 1;
    send(alice, "and this one?");
    EXPECT_EQ(posts(), before + 2);
    EXPECT_EQ(stored(group).size(), 2u);
    plan->keep = true;
    submit(alice);
    EXPECT_EQ(posts(), before + 3);
    EXPECT_EQ(stored(group).size(), 3u);
    EXPECT_TRUE(alice.read([](const q::AppState& s) { return s.conversations.composer_text.empty(); }));
    announce(group);
    EXPECT_TRUE(alice.wait_for(shows("and this one?")));
    EXPECT_TRUE(alice.wait_for(shows("did it arrive?")));
}

TEST_F(MessagesRoad, OpenersOfDirectAndSupportConversationsAndTheirErrors) {
    // The friends list arrives through its live query; then "Message" opens the direct one.
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return !s.friends.friends.empty(); }));
    alice.post(conversation(msg::OpenDirectMessage{bob_id}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) {
        const auto& c = s.conversations;
        return c.selected_conversation_kind == "direct" && c.selected_peer_user_id == bob_id &&
               c.selected_conversation_title == "bob" && c.messages_loading;
    }));
    // The direct road waits for the live link: the composer shows the link's status (or that
    // there is none yet) and nothing is stored.
    const auto direct = alice.read([](const q::AppState& s) { return *s.conversations.selected_conversation_id; });
    send(alice, "over the link");
    // The link's status moves on by itself (its attempts run meanwhile): the error is the
    // status the send saw.
    const auto error = alice.read([](const q::AppState& s) { return q::status::chat_text(s); });
    ASSERT_TRUE(error);
    // Any line of the host's attempts before the link is up, or that bob, who has no presence
    // yet, is away.
    const std::string_view not_yet[] = {"bob is offline \u2014 messages go while you are both online",
                                        "Secure channel not connected yet", "Setting up a secure link",
                                        "Preparing the secure link", "Trying the secure link again",
                                        "Offering the link to the other side", "Waiting for the other side to connect",
                                        "Could not offer the link"};
    EXPECT_TRUE(std::ranges::any_of(not_yet, [&](std::string_view line) { return error->starts_with(line); }))
        << *error;
    EXPECT_TRUE(stored(direct).empty());

    // A stranger is no friend: nothing happens.
    alice.post(conversation(msg::OpenDirectMessage{"u-stranger"}));
    alice.post(conversation(msg::OpenSupportDm{"u-staff"}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Support chat opened"; }));
    EXPECT_TRUE(alice.read([](const q::AppState& s) {
        return s.conversations.selected_peer_user_id == "u-staff" && s.conversations.selected_conversation_title == "";
    }));
    // Support from someone who is no staff member: the error goes to the profile's line, which
    // is the conversation view's until the profile card exists.
    alice.post(conversation(msg::OpenSupportDm{bob_id}));
    EXPECT_TRUE(alice.wait_for([](const q::AppState& s) { return q::status::chat_text(s) == "Could not open the support chat: Not a staff member"; }));
}

// A link that cannot reach its relay, is given no usable relay address, or meets a relay whose
// certificate is not trusted, fails: every status and the error that ends the link read as
// plain texts, never in the transport's words.
TEST_F(MessagesRoad, ALinkWithoutItsRelaySaysSoPlainly) {
    const std::string dropped =
        "The connection to the other side dropped (this happens on mobile data, VPNs and strict Wi-Fi)";
    // A TLS server whose certificate was signed by a CA nobody trusts.
    fx::LoopbackBackend::Options untrusted_options;
    untrusted_options.tls = fx::make_test_pki({"localhost"}, {"127.0.0.1"}).server;
    fx::LoopbackBackend untrusted(untrusted_options);
    const struct {
        std::string relay;
        std::string ends_with;
    } cases[] = {
        {"ws://127.0.0.1:1", dropped},                        // nobody answers there
        {"gopher://relay.example", "Could not set up the secure link"},  // no address a link can use
        {"wss://127.0.0.1:" + std::to_string(untrusted.port()),
         "The relay's certificate is not trusted \u2014 check the relay address (wss://127.0.0.1:" +
             std::to_string(untrusted.port()) + ") and your network"},
    };
    // The transport's display prefixes, from the transport itself.
    std::vector<std::string> words;
    for (int kind = 0; kind <= static_cast<int>(tessaloy::ErrorKind::UntrustedCertificate); ++kind)
        words.push_back(tessaloy::TransportError{static_cast<tessaloy::ErrorKind>(kind), ""}.to_string());
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return !s.friends.friends.empty(); }));
    alice.post(conversation(msg::OpenDirectMessage{bob_id}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return s.conversations.selected_conversation_id.has_value(); }));
    const auto direct = alice.read([](const q::AppState& s) { return *s.conversations.selected_conversation_id; });
    for (const auto& c : cases) {
        // A link reads the address when it starts; the failed one starts again on its back-off,
        // and one may start between two cases on the address before. Wait for a link that ends
        // with this case's line: a later start reads this address.
        EnvGuard relay{"TESSALOY_RELAY", c.relay.c_str()};
        backend().push_socket_text(fx::Json{{"type", "message.new"}, {"channel", direct}}.dump());
        std::vector<std::string> said;
        std::optional<std::string> chat;  // the conversation's line when the link ended so
        const bool ended = alice.wait_for([&](const q::AppState& s) {
            const auto it = s.peer.peer_link_said.find(bob_id);
            if (it == s.peer.peer_link_said.end()) return false;
            const std::string line = q::status::link_text(s, bob_id);
            if (said.empty() || said.back() != line) said.push_back(line);
            chat = q::status::chat_text(s);
            return it->second.failed.has_value() && line == c.ends_with;
        }, std::chrono::seconds(60));
        ASSERT_TRUE(ended) << c.relay << ": " << ::testing::PrintToString(said);
        for (const auto& text : said)
            for (const auto& word : words) EXPECT_EQ(text.find(word), std::string::npos) << c.relay << ": " << text;
        EXPECT_EQ(chat, c.ends_with) << c.relay;
    }
}

// A relay whose certificate is refused is no network drop to try again at once: each link makes
// one attempt, ends saying the certificate and the relay, and starts again on the back-off of a
// link that ends early.
TEST_F(MessagesRoad, ALinkWhoseRelayCertificateIsRefusedStartsAgainOnItsBackOff) {
    fx::LoopbackBackend::Options untrusted_options;
    untrusted_options.tls = fx::make_test_pki({"localhost"}, {"127.0.0.1"}).server;
    fx::LoopbackBackend untrusted(untrusted_options);
    const std::string relay = "wss://127.0.0.1:" + std::to_string(untrusted.port());
    const std::string refused =
        "The relay's certificate is not trusted \u2014 check the relay address (" + relay + ") and your network";
    EnvGuard relay_env{"TESSALOY_RELAY", relay.c_str()};
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return !s.friends.friends.empty(); }));
    alice.post(conversation(msg::OpenDirectMessage{bob_id}));
    // Each start of the link, with the handshakes the relay had refused by then (Alice's and
    // Bob's, who joins the room her invite names) and what the line said last before it.
    struct Start {
        q::MonoClock::time_point at;
        std::size_t handshakes;
        std::string said_before;
    };
    std::vector<Start> starts;
    std::string said;
    std::uint32_t most_attempts = 0;  // the highest attempt any step of a link named
    // Counted from the first refusal on: a link may have started before the relay was set, on the
    // fixture's unreachable one, and a refused connection is tried again inside its link.
    bool refused_seen = false;
    const bool four = alice.wait_for([&](const q::AppState& s) {
        const auto it = s.peer.peer_link_said.find(bob_id);
        if (it != s.peer.peer_link_said.end() && it->second.failed) said = q::status::link_text(s, bob_id);
        refused_seen = refused_seen || said == refused;
        if (!refused_seen) return false;
        if (const auto at = s.peer.link_started_at.find(bob_id);
            at != s.peer.link_started_at.end() && (starts.empty() || starts.back().at != at->second))
            starts.push_back({at->second, untrusted.broken_handshakes(), said});
        if (it != s.peer.peer_link_said.end())
            most_attempts = std::max(most_attempts, static_cast<std::uint32_t>(it->second.step.attempt));
        return starts.size() >= 4;
    }, std::chrono::seconds(120));
    ASSERT_TRUE(four) << starts.size() << " starts, the line: " << said;
    // One attempt of each link: none was tried again inside the link, as a dropped one is.
    EXPECT_LE(most_attempts, 1u);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(starts[i].said_before, refused);
        EXPECT_LE(starts[i].handshakes - starts[i - 1].handshakes, 2u);
    }
}

TEST_F(MessagesRoad, ReportCopyAndTheImageViewer) {
    create_group();
    send(alice, "report me");
    alice.post(message(msg::MainViewInput1Changed{"m-1"}));
    alice.post(message(msg::ReportMessage{"m-1", "report me", "spam"}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Reported to staff"; }));
    EXPECT_FALSE(alice.read([](const q::AppState& s) { return s.conversations.report_target.has_value(); }));

    alice.post(message(msg::CopyText{"copied words"}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Copied to clipboard"; }));
    EXPECT_EQ(alice.copied_texts(), std::vector<std::string>{"copied words"});

    alice.post(message(msg::MainViewInput4Changed{"vaultmedia:m1"}));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return s.conversations.image_viewer_key == "vaultmedia:m1"; }));
    alice.post(message(msg::CloseImageViewer{}));
    EXPECT_TRUE(alice.wait_for([](const q::AppState& s) { return !s.conversations.image_viewer_key; }));
}

}  // namespace

// Older pages as the list reaches its top: each asks for what came before the oldest message
// shown, reads its ciphertext with the group's key, and goes above the list without a gap; a
// short page ends the asking. A message that arrives meanwhile keeps the list whole.
TEST_F(MessagesRoad, OlderPagesComeBeforeTheOldestShownUntilTheFirstMessage) {
    const std::string group = create_group();
    ASSERT_FALSE(group.empty());
    for (int i = 1; i <= 3; ++i) send(alice, "first words " + std::to_string(i));
    // Then 247 more, after them; 250 in all, two and a half pages.
    backend().with_data([&](fx::BackendData& d) {
        auto& list = d.world.messages[group];
        double at = list.back().record.value("created_at", 0.0);
        for (int i = 0; i < 247; ++i) {
            list.push_back(bobs_message(group, "old-" + std::to_string(i), "later " + std::to_string(i), at += 1));
        }
    });
    announce(group);
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) {
        return s.conversations.messages.size() == 100 && s.conversations.messages.back().body == "later 246";
    }));
    EXPECT_FALSE(alice.read([](const q::AppState& s) { return q::history_start_shown(s.conversations); }));

    const auto list_requests = [&] {
        std::vector<std::string> targets;
        for (const auto& r : backend().requests())
            if (r.method == "GET" && r.target.starts_with("/conversations/" + group + "/messages")) targets.push_back(r.target);
        return targets;
    };
    const auto oldest = [](const q::AppState& s) { return s.conversations.messages.front().sent_at; };
    const auto in_order_without_gaps = [](const q::AppState& s, std::size_t count) {
        const auto& m = s.conversations.messages;
        if (m.size() != count || s.conversations.older_loading) return false;
        return std::ranges::adjacent_find(m, [](const auto& a, const auto& b) { return a.sent_at >= b.sent_at; }) == m.end();
    };

    const std::int64_t first_oldest = alice.read(oldest);
    alice.post(message(msg::LoadOlderMessages{}));
    // The page holds the oldest shown message again (its millisecond is asked for too): 99 new.
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) { return in_order_without_gaps(s, 199); }));
    EXPECT_TRUE(std::ranges::any_of(list_requests(), [&](const std::string& t) {
        return t.find("&before=" + std::to_string(first_oldest + 1)) != std::string::npos;
    }));
    EXPECT_FALSE(alice.read([](const q::AppState& s) { return q::history_start_shown(s.conversations); }));

    // The last page is short: the first messages, sealed on the backend, read as written.
    alice.post(message(msg::LoadOlderMessages{}));
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) { return in_order_without_gaps(s, 250); }));
    EXPECT_TRUE(alice.read([](const q::AppState& s) {
        const auto& m = s.conversations.messages;
        return m[0].body == "first words 1" && m[1].body == "first words 2" && m[2].body == "first words 3" &&
               m[3].body == "later 0" && q::history_start_shown(s.conversations);
    }));

    // Nothing is older: the top asks no more.
    const auto asked = list_requests().size();
    alice.post(message(msg::LoadOlderMessages{}));
    send(alice, "newest");
    announce(group);
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
        return in_order_without_gaps(s, 251) && s.conversations.messages.back().body == "newest";
    }));
    EXPECT_TRUE(alice.read([](const q::AppState& s) {
        return s.conversations.messages.front().body == "first words 1" && s.conversations.messages[150].body == "later 147";
    }));
    for (const auto& t : list_requests() | std::views::drop(asked)) EXPECT_EQ(t.find("before="), std::string::npos) << t;
}

// Messages stamped in the same millisecond as the oldest one shown, across a page's edge: the
// older page brings those the list lacks and none twice; a whole page of one millisecond ends.
TEST_F(MessagesRoad, OlderPagesKeepTheMessagesOfTheOldestOnesMillisecond) {
    std::string conv;
    struct Case {
        const char* what;
        int count;
        int same_from, same_to;  // these messages (oldest first) share one millisecond
        std::size_t shown_at_end;
    };
    const Case cases[] = {
        {"four across the page's edge", 150, 48, 51, 150},
        // 130 in one millisecond: the backend cannot page within it; the list stops, not loops.
        {"more than a page in one", 130, 0, 129, 100},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        conv = create_group(conv);
        ASSERT_FALSE(conv.empty());
        backend().with_data([&](fx::BackendData& d) {
            auto& list = d.world.messages[conv];
            list.clear();
            double at = 1'700'000'000'000.0;
            for (int i = 0; i < k.count; ++i) {
                if (i <= k.same_from || i > k.same_to) at += 1;
                list.push_back(words_of_bob(conv, i, at));
            }
        });
        announce(conv);
        const std::string newest = "words " + std::to_string(k.count - 1);
        ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
            const auto& m = s.conversations.messages;
            return s.conversations.selected_conversation_id == conv && m.size() == 100 && m.back().body == newest;
        }));
        for (int ask = 0; ask < 3; ++ask) {
            alice.post(message(msg::LoadOlderMessages{}));
            ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return !s.conversations.older_loading; }));
        }
        ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return q::history_start_shown(s.conversations); }));
        alice.read([&](const q::AppState& s) {
            const auto& m = s.conversations.messages;
            EXPECT_EQ(m.size(), k.shown_at_end);
            std::set<std::string> ids;
            for (const auto& one : m) EXPECT_TRUE(ids.insert(one.id).second) << one.id << " twice";
            if (k.shown_at_end == static_cast<std::size_t>(k.count)) {
                EXPECT_EQ(m.front().body, "words 0");
            }
            return 0;
        });
    }
}

// Messages that arrive while the first older page is on its way push the newest page past the
// oldest message shown: the list keeps that message, so the page still follows it and comes
// above, with nothing lost and nothing twice.
TEST_F(MessagesRoad, MessagesArrivingWhileTheFirstOlderPageLoadsKeepTheListWhole) {
    std::string conv;
    struct Case {
        const char* what;
        int arriving;
    };
    const Case cases[] = {{"one message", 1}, {"three messages", 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        conv = create_group(conv);
        ASSERT_FALSE(conv.empty());
        backend().with_data([&](fx::BackendData& d) {
            d.world.messages[conv].clear();
            for (int i = 0; i < 150; ++i) d.world.messages[conv].push_back(words_of_bob(conv, i, 1'700'000'000'000.0 + i));
        });
        announce(conv);
        ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
            const auto& m = s.conversations.messages;
            return s.conversations.selected_conversation_id == conv && m.size() == 100 && m.back().body == "words 149";
        }));
        const auto older_asked = [&] {
            return std::ranges::count_if(backend().requests(), [](const fx::RecordedRequest& r) {
                return r.target.find("before=") != std::string::npos;
            });
        };
        const auto asked = older_asked();
        backend().hold_until_released("GET", "/conversations/{}/messages?before");
        alice.post(message(msg::LoadOlderMessages{}));
        ASSERT_TRUE(alice.wait_for([&](const q::AppState&) { return older_asked() > asked; }));

        backend().with_data([&](fx::BackendData& d) {
            for (int i = 150; i < 150 + k.arriving; ++i) d.world.messages[conv].push_back(words_of_bob(conv, i, 1'700'000'001'000.0 + i));
        });
        announce(conv);
        const std::string newest = "words " + std::to_string(149 + k.arriving);
        ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
            return !s.conversations.messages.empty() && s.conversations.messages.back().body == newest;
        }));
        alice.read([&](const q::AppState& s) {
            EXPECT_TRUE(s.conversations.older_loading);
            EXPECT_EQ(s.conversations.messages.front().body, "words 50") << "the oldest shown stays";
            EXPECT_EQ(s.conversations.messages.size(), 100u + k.arriving);
            return 0;
        });

        backend().release_held();
        ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return !s.conversations.older_loading; }));
        backend().clear_answers();
        alice.read([&](const q::AppState& s) {
            const auto& m = s.conversations.messages;
            EXPECT_EQ(m.size(), 150u + k.arriving);
            for (std::size_t i = 0; i < m.size(); ++i) EXPECT_EQ(m[i].body, "words " + std::to_string(i));
            EXPECT_TRUE(q::history_start_shown(s.conversations));
            return 0;
        });
        EXPECT_EQ(older_asked(), asked + 1) << "one older page, not asked again";
    }
}
