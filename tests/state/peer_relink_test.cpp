// Two headless clients meeting again over the live link: a new pair, a friend who starts the
// program again or installs it afresh, and a relay that spoils one frame. The backend runs on a
// core of its own that never signs in, so either client may stop and start again; the waits are
// the shipped ones, and each bound is the time the user may wait for the link.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "crypto/stores/outbox_file.hpp"
#include "crypto/stores/protected_file.hpp"
#include "relay_server/test_relay.hpp"
#include "runtime/runtime.hpp"
#include "state/status_lines.hpp"
#include "state/update/outbox.hpp"
#include "two_friends.hpp"
#include "ui/rows/message_rows.hpp"
#include "util/env_guard.hpp"
#include "util/time_text.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;
using Tamper = tessaloy::test::TestRelay::Tamper;
using namespace std::chrono_literals;

namespace {

using namespace q::testing::two_friends;

q::crypto::PeerTrust trust_of(const q::AppState& s, const std::string& peer) {
    const auto it = s.peer.peer_key_state.find(peer);
    return it == s.peer.peer_key_state.end() ? q::crypto::PeerTrust::NotVerified : it->second.trust;
}

// How often `body` shows in the open conversation: its stored rows and its live ones.
std::size_t shown(const q::AppState& s, const std::string& peer, const std::string& body) {
    std::size_t n = std::ranges::count(s.conversations.messages, body, &q::api::Message::body);
    if (const auto it = s.peer.live_messages.find(peer); it != s.peer.live_messages.end())
        n += std::ranges::count(it->second, body, &q::api::Message::body);
    return n;
}

// The conversation's rows as the window's are made (day lines left out): the live ones marked
// from the outbox.
std::vector<q::ui::MessageItem> window_rows(const q::AppState& s, const std::string& peer) {
    std::span<const q::api::Message> live;
    if (const auto it = s.peer.live_messages.find(peer); it != s.peer.live_messages.end()) live = it->second;
    q::ui::MessageViewer viewer;
    viewer.user_id = s.connection.session->user_id;
    viewer.conversation_kind = "direct";
    auto rows = q::ui::build_message_items(s.conversations.messages, live, viewer, q::util::now_millis());
    q::ui::mark_waiting_rows(rows, live, q::status::outbox_marks(s));
    std::erase_if(rows, [](const q::ui::MessageItem& row) { return row.id.startsWith(QStringLiteral("date-sep-")); });
    return rows;
}

// The texts of the conversation's rows in the order the window shows them, a photo's as
// "[photo]" and its caption.
std::vector<std::string> shown_order(const q::AppState& s, const std::string& peer) {
    std::vector<std::string> out;
    for (const auto& row : window_rows(s, peer))
        out.push_back((row.attachment_url.isEmpty() ? "" : "[photo]") + row.body.toStdString());
    return out;
}

// The same rows with the mark each shows ("text [mark]").
std::vector<std::string> marked_order(const q::AppState& s, const std::string& peer) {
    std::vector<std::string> out;
    for (const auto& row : window_rows(s, peer)) {
        std::string mark;
        if (!row.outbox_mark.isEmpty())
            mark = " [" + row.outbox_mark.toStdString() + (row.outbox_refused ? "; retry or remove" : "") + "]";
        out.push_back(row.body.toStdString() + mark);
    }
    return out;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += "\"" + t + "\" ";
    return out;
}

LoopHarness::Options client_on(LoopHarness& world) { return bob_options(world); }

class PeerRelink : public ::testing::Test {
protected:
    void SetUp() override {
        sign_in_on_world(*alice, "alice", alice_id);
        sign_in_on_world(*bob, "bob", bob_id);
        open_direct(*alice, bob_id);
        open_direct(*bob, alice_id);
    }

    void sign_in_on_world(LoopHarness& h, const std::string& name, const std::string& id) {
        q::testing::two_friends::sign_in_on_world(world, h, name, id);
    }

    void TearDown() override { shut_links(*alice, *bob); }

    void open_direct(LoopHarness& h, const std::string& other) { q::testing::two_friends::open_direct(h, other); }

    static std::chrono::milliseconds left_until(std::chrono::steady_clock::time_point until) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    }
    // Both sides connected within `limit`.
    bool linked_within(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        return alice->wait_for([](const q::AppState& s) { return link_up(s, bob_id); }, left_until(until)) &&
               bob->wait_for([](const q::AppState& s) { return link_up(s, alice_id); }, left_until(until));
    }
    // Both sides up on a session after the one whose safety code was `before`, by `until`. The
    // side that has not yet noticed the old session's end still says it is up.
    bool relinked_by(const std::string& before, std::chrono::steady_clock::time_point until) {
        const auto new_session = [&](const std::string& peer) {
            return [&, peer](const q::AppState& s) {
                const auto code = s.peer.peer_emoji_fingerprint.find(peer);
                return link_up(s, peer) && code != s.peer.peer_emoji_fingerprint.end() && code->second != before;
            };
        };
        return alice->wait_for(new_session(bob_id), left_until(until)) &&
               bob->wait_for(new_session(alice_id), left_until(until));
    }

    // The invites the host published so far: every session it offers has one of its own.
    std::size_t invites_published() {
        return std::ranges::count_if(world.backend().requests(), [](const fx::RecordedRequest& r) {
            return r.method == "POST" && r.target.starts_with("/conversations/") && r.target.ends_with("/peer-invites");
        });
    }
    // Both sides up by `until` on a session the host offered after it had published
    // `invites_before` invites: the safety code no longer tells one session from the next.
    bool linked_again_by(std::size_t invites_before, std::chrono::steady_clock::time_point until) {
        const auto offered = [&](const q::AppState& s) { return invites_published() > invites_before && link_up(s, bob_id); };
        return alice->wait_for(offered, left_until(until)) &&
               bob->wait_for([](const q::AppState& s) { return link_up(s, alice_id); }, left_until(until));
    }
    q::crypto::PeerTrust trust_in(LoopHarness& h) {
        const std::string peer = &h == alice.get() ? bob_id : alice_id;
        return h.read([&](const q::AppState& s) { return trust_of(s, peer); });
    }

    // Typed and sent once the link is up and the previous message's history copy is stored (a
    // send is taken only then), and taken by the composer.
    void say(LoopHarness& h, const std::string& text) {
        const std::string peer = &h == alice.get() ? bob_id : alice_id;
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return !s.conversations.sending && link_up(s, peer); })) << text;
        // Typed first: a wait may pass on the state from before the loop takes what was posted.
        h.post(message(msg::MainViewInput2Changed{text}));
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return s.conversations.composer_text == text; })) << text;
        h.post(message(msg::SubmitComposer{}));
        ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.conversations.composer_text.empty(); }))
            << text << ": " << rows(h, &h == alice.get() ? bob_id : alice_id);
    }
    // Said, and its history copy stored on the backend.
    void say_stored(LoopHarness& h, const std::string& text) {
        const auto before = stored_count();
        say(h, text);
        ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return stored_count() > before; })) << text;
        // ... and the sender knows it: its outbox holds it no more.
        ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.conversations.outbox_in_flight; })) << text;
    }
    // The program quits once its files are written, and starts again.
    void start_again(LoopHarness& h) {
        ASSERT_TRUE(h.disk_settled());
        h.restart_core();
    }
    std::string safety_code(LoopHarness& h) {
        const std::string peer = &h == alice.get() ? bob_id : alice_id;
        return h.read([&](const q::AppState& s) { return s.peer.peer_emoji_fingerprint.at(peer); });
    }
    std::string sizes() {
        std::string out;
        for (const auto n : relay->binary_sizes()) out += std::to_string(n) + " ";
        return out;
    }
    // The history copies asked to be stored, answered or not.
    std::size_t copies_asked() {
        return std::ranges::count_if(world.backend().requests(), [](const fx::RecordedRequest& r) {
            return r.method == "POST" && r.target.starts_with("/conversations/") && r.target.ends_with("/messages");
        });
    }
    // `send` goes over the link; its copy's request reaches the backend, which never answers it.
    void cut_off(const std::function<void()>& send) {
        const auto asked = copies_asked();
        world.backend().answer("POST", "/conversations/{}/messages", fx::Reply::with_mode(fx::Reply::Mode::NoReply));
        send();
        ASSERT_TRUE(alice->wait_for([&](const q::AppState&) { return copies_asked() > asked; }));
        world.backend().clear_answers();
    }
    // The time the backend gave the stored message `body`, as the sender's conversation shows it.
    std::int64_t stored_time_of(LoopHarness& h, const std::string& body) {
        return h.read([&](const q::AppState& s) {
            const auto& m = s.conversations.messages;
            const auto it = std::ranges::find(m, body, &q::api::Message::body);
            return it == m.end() ? std::int64_t{-1} : it->stored_at.value_or(it->sent_at);
        });
    }
    // Each side shows the texts of the conversation in this order within ten seconds.
    void both_show(const std::vector<std::string>& in_place, const std::string& when) {
        for (auto* h : {alice.get(), bob.get()}) {
            const std::string peer = h == alice.get() ? bob_id : alice_id;
            EXPECT_TRUE(h->wait_for([&](const q::AppState& s) { return shown_order(s, peer) == in_place; }, 10s))
                << when << ", " << (h == alice.get() ? "alice" : "bob") << " shows "
                << joined(h->read([&](const q::AppState& s) { return shown_order(s, peer); }));
        }
    }
    // Alice starts again with her chat with Bob open, `between` done to her files meanwhile. Her
    // start reads back what `between` left, up to a full 50 MB outbox: under the sanitizer's checks
    // on a loaded machine that alone takes longer than a plain start's ten seconds.
    void alice_again(const std::function<void(const std::filesystem::path&)>& between) {
        ASSERT_TRUE(alice->disk_settled());
        alice->restart_core(between);
        ASSERT_TRUE(alice->wait_for(session_ready, 30s));
        open_direct(*alice, bob_id);
    }
    //! When the late copy's message was said: before Bob answered (he saw it live) or after.
    enum class Written { BeforeTheAnswers, AfterTheAnswers };
    void dated_just_after_its_previous(const std::function<std::optional<std::int64_t>(std::int64_t, std::int64_t)>& seen,
                                       Written written = Written::BeforeTheAnswers);
    std::size_t stored_count() {
        std::size_t n = 0;
        world.backend().with_data([&](fx::BackendData& d) {
            for (const auto& [id, messages] : d.world.messages) n += messages.size();
        });
        return n;
    }

    // Each side shows the text once, stored or live, within `limit`.
    void shown_once_on_both(const std::string& text, std::chrono::milliseconds limit = 10s) {
        for (auto* h : {alice.get(), bob.get()}) {
            const std::string peer = h == alice.get() ? bob_id : alice_id;
            EXPECT_TRUE(h->wait_for([&](const q::AppState& s) { return shown(s, peer, text) == 1; }, limit))
                << text << " on " << (h == alice.get() ? "alice" : "bob") << "'s side: " << rows(*h, peer);
        }
    }

    // What the conversation shows, for a failure's message: stored rows, then live ones.
    std::string rows(LoopHarness& h, const std::string& peer) {
        return h.read([&](const q::AppState& s) {
            std::string out = "[" + q::status::chat_text(s).value_or("") + "] composer \"" + s.conversations.composer_text + "\"" + (s.conversations.sending ? " sending " : " ") + (link_up(s, peer) ? "up: " : "down: ");
            if (s.peer.peer_link_said.contains(peer)) out += "(" + q::status::link_text(s, peer) + ") ";
            out += s.conversations.selected_conversation_id.value_or("no conversation") + " ";
            for (const auto& m : s.conversations.messages) out += m.body + " | ";
            if (const auto it = s.peer.live_messages.find(peer); it != s.peer.live_messages.end())
                for (const auto& m : it->second) out += "live: " + m.body + " | ";
            return out;
        });
    }

    // The relay runs on a runtime of its own; the clients find it through the environment.
    q::runtime::Runtime relay_rt{1};
    std::unique_ptr<tessaloy::test::TestRelay> relay =
        std::make_unique<tessaloy::test::TestRelay>(q::runtime::asio::make_strand(relay_rt.executor()));
    EnvGuard relay_env{"TESSALOY_RELAY", relay->base_url().c_str()};
    LoopHarness world{world_options()};
    std::unique_ptr<LoopHarness> alice = std::make_unique<LoopHarness>(client_on(world));
    std::unique_ptr<LoopHarness> bob = std::make_unique<LoopHarness>(client_on(world));
};

// Alice hosts (the smaller id), Bob joins with the invite his watcher finds: the backend tells
// no one of a new invite, so the watcher looks often while Bob's link waits for one.
TEST_F(PeerRelink, ANewPairLinksWithinFiveSecondsOfBothBeingThere) {
    EXPECT_TRUE(linked_within(5s));
    say(*alice, "first words");
    shown_once_on_both("first words");
}

// Starting the program again, whichever side: the one still running notices the relay closing
// at once, makes or takes a new invite, and the two meet again.
TEST_F(PeerRelink, AFriendWhoStartsAgainIsLinkedWithinFifteenSeconds) {
    ASSERT_TRUE(linked_within(20s));
    for (LoopHarness* again : {bob.get(), alice.get()}) {
        say_stored(*alice, "before " + std::string(again == bob.get() ? "bob" : "alice") + " left");
        start_again(*again);
        ASSERT_TRUE(again->wait_for(session_ready, 10s));
        EXPECT_TRUE(linked_within(15s)) << (again == bob.get() ? "bob" : "alice") << " started again";
        open_direct(*again, again == bob.get() ? alice_id : bob_id);
    }
    say(*bob, "back together");
    shown_once_on_both("back together");
    shown_once_on_both("before bob left");
    shown_once_on_both("before alice left");
}

// A fresh install: a new data folder, so a new key. Alice's link has known Bob's old key only; she
// takes the new one the backend publishes once Bob is back. Until then Bob's side may see a
// session come up that Alice refuses; only one both sides hold, with one safety code, counts.
TEST_F(PeerRelink, AFriendWhoInstallsAfreshIsLinkedWithinFifteenSeconds) {
    ASSERT_TRUE(linked_within(20s));
    const std::string before = safety_code(*alice);
    // The program's data folder goes, the account stays: a new key, no saved sign-in.
    bob->restart_core([](const std::filesystem::path& data) { std::filesystem::remove_all(data); });
    sign_in_on_world(*bob, "bob", bob_id);
    ASSERT_TRUE(relinked_by(before, std::chrono::steady_clock::now() + 15s))
        << rows(*alice, bob_id) << " / " << rows(*bob, alice_id);
    EXPECT_EQ(safety_code(*alice), safety_code(*bob));
    open_direct(*bob, alice_id);
    say(*bob, "new install");
    shown_once_on_both("new install");
}

// The sender stops after its text went over the link and before the backend stored its copy:
// the receiver shows it live at once, in its place among the stored messages; at the sender's
// next start its copy is stored from the outbox, and after both start again each shows it once,
// in its place.
TEST_F(PeerRelink, AMessageCutOffBeforeItsStoredCopyIsStoredAtTheSendersNextStart) {
    ASSERT_TRUE(linked_within(20s));
    say_stored(*alice, "stored first");
    // The backend takes the copy's request and never answers it; nothing is stored.
    world.backend().answer("POST", "/conversations/{}/messages", fx::Reply::with_mode(fx::Reply::Mode::NoReply));
    say(*alice, "cut off");
    ASSERT_TRUE(bob->wait_for([](const q::AppState& s) { return shown(s, alice_id, "cut off") == 1; }));
    start_again(*alice);  // its copy's request still unanswered
    world.backend().clear_answers();
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    shown_once_on_both("cut off");
    ASSERT_TRUE(linked_within(15s));
    say_stored(*bob, "stored after");
    shown_once_on_both("stored after");
    start_again(*bob);
    ASSERT_TRUE(bob->wait_for(session_ready, 10s));
    open_direct(*bob, alice_id);
    for (const auto* text : {"stored first", "cut off", "stored after"}) shown_once_on_both(text);
    // Nothing waits in the outbox any more, and a further start sends nothing again.
    EXPECT_TRUE(alice->read([](const q::AppState& s) { return s.conversations.outbox.empty(); }));
    const auto stored_before = stored_count();
    start_again(*alice);
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    shown_once_on_both("cut off");
    EXPECT_EQ(stored_count(), stored_before);
}

// The same stop, and the friend answers before the sender is back: the copy stored at the
// sender's next start comes after the answer on the backend, and still each side shows it
// between its neighbours, once: after the sender's start, and when either starts again and reads
// the whole history afresh.
TEST_F(PeerRelink, AMessageStoredLateShowsBetweenItsNeighboursOnBothSides) {
    ASSERT_TRUE(linked_within(20s));
    say_stored(*alice, "written before");
    cut_off([&] { say(*alice, "cut off"); });
    ASSERT_TRUE(bob->wait_for([](const q::AppState& s) { return shown(s, alice_id, "cut off") == 1; }));
    say_stored(*bob, "answered after");
    std::vector<std::string> in_place{"written before", "cut off", "answered after"};
    const auto both_in_place = [&](const char* when) {
        for (auto* h : {alice.get(), bob.get()}) {
            const std::string peer = h == alice.get() ? bob_id : alice_id;
            EXPECT_TRUE(h->wait_for([&](const q::AppState& s) { return shown_order(s, peer) == in_place; }, 10s))
                << when << ", " << (h == alice.get() ? "alice" : "bob") << " shows "
                << joined(h->read([&](const q::AppState& s) { return shown_order(s, peer); }))
                << h->read([&](const q::AppState& s) {
                       std::string o;
                       for (const auto& m : s.conversations.messages)
                           o += m.body + "@" + std::to_string(m.sent_at) + "/" + std::to_string(m.stored_at.value_or(-1)) + "/" +
                                std::to_string(m.written_at.value_or(-1)) + " ";
                       return o;
                   });
        }
    };
    EXPECT_EQ(bob->read([](const q::AppState& s) { return shown_order(s, alice_id); }), in_place);
    start_again(*alice);  // its copy's request still unanswered
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.conversations.outbox.empty(); }, 10s));
    both_in_place("the copy stored");
    for (LoopHarness* again : {bob.get(), alice.get()}) {
        start_again(*again);
        ASSERT_TRUE(again->wait_for(session_ready, 10s));
        open_direct(*again, again == bob.get() ? alice_id : bob_id);
        both_in_place(again == bob.get() ? "bob started again" : "alice started again");
    }
    // On the backend the copy came last.
    const auto conversation = alice->read([](const q::AppState& s) { return *s.conversations.selected_conversation_id; });
    const auto records = stored(world.backend(), conversation);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records.back().value("author_id", ""), alice_id);

    // Edited, it stays in its place.
    const auto id = alice->read([](const q::AppState& s) {
        const auto& m = s.conversations.messages;
        return std::ranges::find(m, std::string("cut off"), &q::api::Message::body)->id;
    });
    alice->post(message(msg::MessageMenuAction{id, "cut off", true}));
    alice->post(message(msg::MainViewInput2Changed{"cut off, mended"}));
    alice->post(message(msg::SubmitComposer{}));
    in_place[1] = "cut off, mended";
    both_in_place("edited");
    start_again(*bob);
    ASSERT_TRUE(bob->wait_for(session_ready, 10s));
    open_direct(*bob, alice_id);
    both_in_place("edited, bob started again");
}

// The backend refuses the stored copy (503) while the friend has the message live: the sender
// keeps it, says so in plain words, and tries it again on its back-off, across a start of both
// sides, until the backend takes it: then both show it once and the backend holds it once.
TEST_F(PeerRelink, ACopyTheBackendRefusesIsKeptAndStoredOnceItIsTaken) {
    ASSERT_TRUE(linked_within(20s));
    say_stored(*alice, "stored first");
    const auto before = stored_count();
    const auto asked = copies_asked();
    world.backend().answer("POST", "/conversations/{}/messages", fx::Reply::text(503, "unavailable"));
    say(*alice, "refused");
    ASSERT_TRUE(bob->wait_for([](const q::AppState& s) { return shown(s, alice_id, "refused") == 1; }));
    EXPECT_TRUE(alice->wait_for([](const q::AppState& s) {
        return q::status::chat_text(s) == "Saved here; the server did not take it yet \u2014 it is tried again";
    })) << rows(*alice, bob_id);
    EXPECT_EQ(alice->read([](const q::AppState& s) { return s.conversations.outbox.size(); }), 1u);
    // Tried again while the program runs, and refused again: still kept.
    ASSERT_TRUE(alice->wait_for([&](const q::AppState&) { return copies_asked() >= asked + 2; }, 20s));
    EXPECT_EQ(alice->read([](const q::AppState& s) { return s.conversations.outbox.size(); }), 1u);
    // Both start again; the copy is refused at Alice's start too, and taken once the backend is back.
    const auto before_start = copies_asked();
    start_again(*alice);
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    ASSERT_TRUE(alice->wait_for([&](const q::AppState& s) {
        return copies_asked() > before_start && !s.conversations.outbox_in_flight && s.conversations.outbox.size() == 1;
    }, 20s)) << rows(*alice, bob_id);
    start_again(*bob);
    ASSERT_TRUE(bob->wait_for(session_ready, 10s));
    world.backend().clear_answers();
    open_direct(*alice, bob_id);
    open_direct(*bob, alice_id);
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.conversations.outbox.empty(); }, 30s))
        << rows(*alice, bob_id);
    EXPECT_EQ(stored_count(), before + 1);
    both_show({"stored first", "refused"}, "the copy taken");
    for (LoopHarness* again : {alice.get(), bob.get()}) {
        start_again(*again);
        ASSERT_TRUE(again->wait_for(session_ready, 10s));
        open_direct(*again, again == bob.get() ? alice_id : bob_id);
    }
    both_show({"stored first", "refused"}, "both started again");
    EXPECT_EQ(stored_count(), before + 1);
}

// The sender stops while its copy waits for the backend, which still answers nothing at the next
// start: the sender's chat shows the message at once in its place, marked as saved here and not
// on the server yet, and once the backend takes the copy the mark goes and it shows once.
TEST_F(PeerRelink, AWaitingMessageShowsInItsPlaceWithItsMarkAfterAStart) {
    ASSERT_TRUE(linked_within(20s));
    say_stored(*alice, "stored first");
    const auto asked = copies_asked();
    world.backend().answer("POST", "/conversations/{}/messages", fx::Reply::with_mode(fx::Reply::Mode::NoReply));
    say(*alice, "cut off");
    ASSERT_TRUE(alice->wait_for([&](const q::AppState&) { return copies_asked() > asked; }));
    start_again(*alice);  // its copy's request still unanswered, and the next one too
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    const std::vector<std::string> waiting{"stored first", "cut off [Saved here, not on the server yet]"};
    EXPECT_TRUE(alice->wait_for([&](const q::AppState& s) { return marked_order(s, bob_id) == waiting; }, 10s))
        << joined(alice->read([](const q::AppState& s) { return marked_order(s, bob_id); }));
    world.backend().clear_answers();
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.conversations.outbox.empty(); }, 40s))
        << rows(*alice, bob_id);
    const std::vector<std::string> stored{"stored first", "cut off"};
    EXPECT_TRUE(alice->wait_for([&](const q::AppState& s) { return marked_order(s, bob_id) == stored; }, 10s))
        << joined(alice->read([](const q::AppState& s) { return marked_order(s, bob_id); }));
    shown_once_on_both("cut off");
}

// The backend refuses the copy for good (403, the account muted): the sender keeps it, its row
// says the backend's words and offers retry or remove, it is not sent again, not even at the next
// start, and the messages written after it are stored in order. Retried once the mute is lifted,
// it is stored in its place; another refused and removed leaves the outbox and the chat.
TEST_F(PeerRelink, ACopyRefusedForGoodWaitsForTheUserWhileTheOthersGoOn) {
    ASSERT_TRUE(linked_within(20s));
    say_stored(*alice, "stored first");
    const auto mute = [&](bool on) {
        world.backend().with_data([&](fx::BackendData& d) { d.world.users[alice_id]["muted"] = on; });
    };
    const auto refused_row = std::string(" [Not stored: the server said \u201cYour account is muted\u201d; retry or remove]");
    const auto before = stored_count();
    mute(true);
    say(*alice, "refused");
    ASSERT_TRUE(bob->wait_for([](const q::AppState& s) { return shown(s, alice_id, "refused") == 1; }));
    EXPECT_TRUE(alice->wait_for([&](const q::AppState& s) {
        return marked_order(s, bob_id) == std::vector<std::string>{"stored first", "refused" + refused_row};
    }, 10s)) << joined(alice->read([](const q::AppState& s) { return marked_order(s, bob_id); }));
    EXPECT_NE(alice->read([](const q::AppState& s) { return q::status::chat_text(s); }),
              std::optional<std::string>("Saved here; the server did not take it yet \u2014 it is tried again"));
    const auto asked = copies_asked();
    // The two written next are stored, in order, while the refused one waits.
    mute(false);
    say_stored(*alice, "after one");
    say_stored(*alice, "after two");
    EXPECT_EQ(stored_count(), before + 2);
    EXPECT_EQ(copies_asked(), asked + 2);
    const std::vector<std::string> kept{"stored first", "refused" + refused_row, "after one", "after two"};
    EXPECT_TRUE(alice->wait_for([&](const q::AppState& s) { return marked_order(s, bob_id) == kept; }, 10s))
        << joined(alice->read([](const q::AppState& s) { return marked_order(s, bob_id); }));
    // A start sends it no more than the runs before did; its row still says why.
    start_again(*alice);
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    EXPECT_TRUE(alice->wait_for([&](const q::AppState& s) { return marked_order(s, bob_id) == kept; }, 10s))
        << joined(alice->read([](const q::AppState& s) { return marked_order(s, bob_id); }));
    EXPECT_EQ(copies_asked(), asked + 2);
    // The user asks: it is stored, and shows on both sides once, where the backend took it: an
    // author's messages keep the order in which the backend stored them.
    const auto copy = alice->read([](const q::AppState& s) { return s.conversations.outbox.at(0).id; });
    alice->post(message(msg::RetryOutboxCopy{copy}));
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.conversations.outbox.empty(); }, 20s))
        << rows(*alice, bob_id);
    EXPECT_EQ(stored_count(), before + 3);
    const std::vector<std::string> retried{"stored first", "after one", "after two", "refused"};
    both_show(retried, "retried");
    // Refused again and removed: gone from the outbox and the chat, and never sent again.
    mute(true);
    say(*alice, "given up");
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) {
        return !s.conversations.outbox.empty() && s.conversations.outbox.front().refusal.has_value();
    }, 10s)) << rows(*alice, bob_id);
    const auto given_up = alice->read([](const q::AppState& s) { return s.conversations.outbox.at(0).id; });
    const auto asked_then = copies_asked();
    alice->post(message(msg::RemoveOutboxCopy{given_up}));
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.conversations.outbox.empty(); }));
    EXPECT_TRUE(alice->wait_for([&](const q::AppState& s) { return marked_order(s, bob_id) == retried; }, 10s))
        << joined(alice->read([](const q::AppState& s) { return marked_order(s, bob_id); }));
    mute(false);
    start_again(*alice);
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    EXPECT_EQ(copies_asked(), asked_then);
    EXPECT_EQ(stored_count(), before + 3);
}

// A first copy whose answer never comes (the connection dropped after the backend took the
// request, as a proxy cut off) stays in the outbox and is tried again in the same run: stored,
// and shown once on both sides.
TEST_F(PeerRelink, AFirstCopyWithoutAnAnswerIsTriedAgainInTheSameRun) {
    ASSERT_TRUE(linked_within(20s));
    const auto before = stored_count();
    const auto asked = copies_asked();
    world.backend().answer("POST", "/conversations/{}/messages", fx::Reply::with_mode(fx::Reply::Mode::DropNoReply));
    say(*alice, "no answer");
    ASSERT_TRUE(alice->wait_for([&](const q::AppState& s) { return copies_asked() > asked && !s.conversations.outbox_in_flight; }));
    EXPECT_EQ(alice->read([](const q::AppState& s) { return s.conversations.outbox.size(); }), 1u) << rows(*alice, bob_id);
    world.backend().clear_answers();
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.conversations.outbox.empty(); }, 30s))
        << rows(*alice, bob_id);
    EXPECT_EQ(stored_count(), before + 1);
    shown_once_on_both("no answer");
}

// The backend holds its answers 20 s: three Enters in a row each go over the link at once, in
// order, while the first copy's answer is still held; the copies follow one after another, each
// stored once, and both sides show the three in order.
TEST_F(PeerRelink, EnterSendsAtOnceWhileTheBackendHoldsItsAnswers) {
    ASSERT_TRUE(linked_within(20s));
    const auto before = stored_count();
    const auto asked = copies_asked();
    world.backend().hold("POST", "/conversations/{}/messages", 20s);
    const std::vector<std::string> texts{"one", "two", "three"};
    for (const auto& text : texts) {
        alice->post(message(msg::MainViewInput2Changed{text}));
        ASSERT_TRUE(alice->wait_for([&](const q::AppState& s) { return s.conversations.composer_text == text; })) << text;
        alice->post(message(msg::SubmitComposer{}));
        ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.conversations.composer_text.empty(); }))
            << text << ": " << rows(*alice, bob_id);
    }
    EXPECT_TRUE(bob->wait_for([&](const q::AppState& s) { return shown_order(s, alice_id) == texts; }))
        << joined(bob->read([](const q::AppState& s) { return shown_order(s, alice_id); }));
    // None of the three waited for an answer: the first copy's is still held, and no other copy
    // went beside it.
    ASSERT_TRUE(alice->wait_for([&](const q::AppState&) { return copies_asked() == asked + 1; }));
    EXPECT_EQ(alice->read([](const q::AppState& s) { return s.conversations.outbox.size(); }), 3u);
    EXPECT_EQ(copies_asked(), asked + 1);
    // The first copy's answer stays held; the two behind it go once it came.
    world.backend().clear_answers();
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.conversations.outbox.empty(); }, 40s))
        << rows(*alice, bob_id);
    EXPECT_EQ(stored_count(), before + 3);
    EXPECT_EQ(copies_asked(), asked + 3);
    both_show(texts, "stored");
}

// A photo with its caption cut off the same way waits in the outbox with its bytes: at the
// sender's next start it is stored, and each side shows it once, as one row between its
// neighbours, readable; the live photo and caption the friend had go once it is stored.
TEST_F(PeerRelink, APhotoCutOffBeforeItsStoredCopyReachesTheHistoryInItsPlace) {
    ASSERT_TRUE(linked_within(20s));
    say_stored(*alice, "written before");
    std::vector<std::uint8_t> photo(40'000);
    for (std::size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<std::uint8_t>(i * 13);
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return !s.conversations.sending && link_up(s, bob_id); }));
    cut_off([&] {
        alice->post(message(msg::AttachmentImagePicked{q::PickedImage{q::PickedImage::Kind::Picked, photo, "image/png"}}));
        alice->post(message(msg::MainViewInput2Changed{"look"}));
        alice->post(message(msg::SubmitComposer{}));
    });
    // Over the link the photo goes first, then its caption.
    ASSERT_TRUE(bob->wait_for([](const q::AppState& s) {
        const auto it = s.peer.live_messages.find(alice_id);
        return it != s.peer.live_messages.end() && it->second.size() == 2 && !it->second[0].attachment_url.empty();
    }));
    // The photo waits with its bytes.
    EXPECT_TRUE(alice->read([](const q::AppState& s) { return s.conversations.outbox.size() == 1; }));
    say_stored(*bob, "answered after");
    const std::vector<std::string> in_place{"written before", "[photo]look", "answered after"};
    const auto both_in_place = [&](const char* when) {
        for (auto* h : {alice.get(), bob.get()}) {
            const std::string peer = h == alice.get() ? bob_id : alice_id;
            EXPECT_TRUE(h->wait_for([&](const q::AppState& s) { return shown_order(s, peer) == in_place; }, 10s))
                << when << ", " << (h == alice.get() ? "alice" : "bob") << " shows "
                << joined(h->read([&](const q::AppState& s) { return shown_order(s, peer); }));
        }
    };
    start_again(*alice);
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.conversations.outbox.empty(); }, 10s));
    both_in_place("the copy stored");
    start_again(*bob);
    ASSERT_TRUE(bob->wait_for(session_ready, 10s));
    open_direct(*bob, alice_id);
    both_in_place("bob started again");
    // Bob's stored row opens to the photo's own bytes.
    EXPECT_TRUE(bob->wait_for([&](const q::AppState& s) {
        const auto& m = s.conversations.messages;
        const auto row = std::ranges::find_if(m, [](const q::api::Message& x) { return !x.attachment_url.empty(); });
        if (row == m.end()) return false;
        const auto image = s.images.image_cache.find(row->attachment_url);
        return image != s.images.image_cache.end() && image->second && *image->second == photo;
    }, 10s)) << "the stored photo does not open on bob's side";
    const auto conversation = alice->read([](const q::AppState& s) { return *s.conversations.selected_conversation_id; });
    EXPECT_EQ(stored(world.backend(), conversation).size(), 3u);
}

// A photo's caption edited: the photo stays as it was stored, so each side shows the new caption
// on it and still opens the photo's own bytes, also after starting again with nothing cached.
TEST_F(PeerRelink, AnEditedCaptionKeepsItsPhotoOpeningOnBothSides) {
    ASSERT_TRUE(linked_within(20s));
    std::vector<std::uint8_t> photo(30'000);
    for (std::size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<std::uint8_t>(i * 7 + 3);
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return !s.conversations.sending && link_up(s, bob_id); }));
    const auto before = stored_count();
    alice->post(message(msg::AttachmentImagePicked{q::PickedImage{q::PickedImage::Kind::Picked, photo, "image/png"}}));
    alice->post(message(msg::MainViewInput2Changed{"look"}));
    alice->post(message(msg::SubmitComposer{}));
    ASSERT_TRUE(alice->wait_for([&](const q::AppState& s) {
        return stored_count() > before && !s.conversations.outbox_in_flight && s.conversations.outbox.empty();
    }));
    std::vector<std::string> expected{"[photo]look"};
    const auto photo_opens = [&](const q::AppState& s) {
        const auto& m = s.conversations.messages;
        const auto row = std::ranges::find_if(m, [](const q::api::Message& x) { return !x.attachment_url.empty(); });
        if (row == m.end()) return false;
        const auto image = s.images.image_cache.find(row->attachment_url);
        return image != s.images.image_cache.end() && image->second && *image->second == photo;
    };
    const auto both_show = [&](const char* when) {
        for (auto* h : {alice.get(), bob.get()}) {
            const std::string peer = h == alice.get() ? bob_id : alice_id;
            const char* who = h == alice.get() ? "alice" : "bob";
            EXPECT_TRUE(h->wait_for([&](const q::AppState& s) { return shown_order(s, peer) == expected; }, 10s))
                << when << ", " << who << " shows " << joined(h->read([&](const q::AppState& s) { return shown_order(s, peer); }));
            EXPECT_TRUE(h->wait_for(photo_opens, 10s)) << when << ": the photo does not open on " << who << "'s side";
        }
    };
    both_show("sent");

    const auto id = alice->read([](const q::AppState& s) {
        const auto& m = s.conversations.messages;
        const auto row = std::ranges::find(m, std::string("look"), &q::api::Message::body);
        return row == m.end() ? std::string() : row->id;
    });
    ASSERT_FALSE(id.empty());
    alice->post(message(msg::MessageMenuAction{id, "look", true}));
    alice->post(message(msg::MainViewInput2Changed{"look again"}));
    alice->post(message(msg::SubmitComposer{}));
    expected = {"[photo]look again"};
    both_show("edited");
    for (LoopHarness* again : {bob.get(), alice.get()}) {
        start_again(*again);
        ASSERT_TRUE(again->wait_for(session_ready, 10s));
        open_direct(*again, again == bob.get() ? alice_id : bob_id);
    }
    both_show("edited, both started again");
    EXPECT_FALSE(alice->read([](const q::AppState& s) { return q::status::chat_text(s); }));
}

// One frame spoiled on its way, each kind in a run of its own: a link that ends again soon
// after it started waits longer before its next start. The side that receives the frame ends
// its session (a frame that fails its tag is never taken), the other side sees the relay close,
// and the two meet again at once. The text in the spoiled frame reaches Bob through the stored
// history, once.
class SpoiledFrame : public PeerRelink, public ::testing::WithParamInterface<Tamper> {};

TEST_P(SpoiledFrame, TheChannelIsUpAgainWithinTenSeconds) {
    // A keepalive's frame is 39 bytes on the stream; a text's is longer.
    constexpr std::size_t text_frame_size = 44;
    ASSERT_TRUE(linked_within(20s));
    say(*alice, "before");
    shown_once_on_both("before");
    const auto invites = invites_published();
    const auto spoiled_at = std::chrono::steady_clock::now();
    relay->tamper_next(GetParam(), text_frame_size);
    say_stored(*alice, "spoiled");
    // A cut frame shows only when more bytes come: the next keepalive, or the next message.
    if (GetParam() == Tamper::Truncate) say(*alice, "and more");
    EXPECT_TRUE(linked_again_by(invites, spoiled_at + 10s))
        << "tampered " << relay->tampered() << ", sizes " << sizes() << rows(*bob, alice_id);
    EXPECT_EQ(relay->tampered(), 1);
    shown_once_on_both("spoiled");
    if (GetParam() == Tamper::Truncate) shown_once_on_both("and more");
    say(*bob, "all good");
    shown_once_on_both("all good");
    shown_once_on_both("before");
}

INSTANTIATE_TEST_SUITE_P(Relay, SpoiledFrame, ::testing::Values(Tamper::Alter, Tamper::Replay, Tamper::Truncate),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Tamper::Alter: return std::string("Altered");
                                 case Tamper::Replay: return std::string("Replayed");
                                 default: return std::string("Truncated");
                             }
                         });

// The safety code is the pair's: both sides show one code, and it stays the same while the link
// breaks and comes up again and when a side starts again, so Alice's verification still stands
// for what she sees. Bob's new key (a fresh install) makes another code, on both sides, and
// Alice's side says the key changed until she compares the new one.
TEST_F(PeerRelink, TheSafetyCodeIsThePairsAndChangesOnlyWithAKey) {
    constexpr std::size_t text_frame_size = 44;  // as in the spoiled frames' runs
    ASSERT_TRUE(linked_within(20s));
    const std::string code = safety_code(*alice);
    EXPECT_EQ(safety_code(*bob), code);
    alice->post(conversation(msg::CompareVerifyCodes{}));
    alice->post(conversation(msg::VerifyCodesMatch{}));
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return trust_of(s, bob_id) == q::crypto::PeerTrust::Verified; }));
    const auto same_code_verified = [&](const std::string& when) {
        EXPECT_EQ(safety_code(*alice), code) << when;
        EXPECT_EQ(safety_code(*bob), code) << when;
        EXPECT_EQ(trust_in(*alice), q::crypto::PeerTrust::Verified) << when;
    };
    for (int i = 1; i <= 3; ++i) {
        const std::string when = "reconnect " + std::to_string(i);
        const auto invites = invites_published();
        relay->tamper_next(Tamper::Alter, text_frame_size);
        say_stored(*alice, when);
        ASSERT_TRUE(linked_again_by(invites, std::chrono::steady_clock::now() + 30s)) << when;
        same_code_verified(when);
    }
    for (LoopHarness* again : {bob.get(), alice.get()}) {
        start_again(*again);
        ASSERT_TRUE(again->wait_for(session_ready, 10s));
        open_direct(*again, again == bob.get() ? alice_id : bob_id);
        ASSERT_TRUE(linked_within(20s));
        same_code_verified(again == bob.get() ? "bob started again" : "alice started again");
    }

    // Bob's data folder goes: a new key.
    bob->restart_core([](const std::filesystem::path& data) { std::filesystem::remove_all(data); });
    sign_in_on_world(*bob, "bob", bob_id);
    open_direct(*bob, alice_id);
    EXPECT_TRUE(alice->wait_for([&](const q::AppState& s) {
        return trust_of(s, bob_id) == q::crypto::PeerTrust::Changed && q::status::chat_text(s) == q::crypto::security_key_changed;
    }, 20s)) << rows(*alice, bob_id);
    // Asked to compare, Alice's link comes up with the new key: one new code on both sides.
    alice->post(conversation(msg::CompareVerifyCodes{}));
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.peer.comparing_code.has_value(); }, 20s))
        << rows(*alice, bob_id);
    const std::string new_code = alice->read([](const q::AppState& s) { return s.peer.comparing_code->code; });
    EXPECT_NE(new_code, code);
    EXPECT_TRUE(bob->wait_for([&](const q::AppState& s) {
        const auto it = s.peer.peer_emoji_fingerprint.find(alice_id);
        return it != s.peer.peer_emoji_fingerprint.end() && it->second == new_code;
    }, 20s)) << "bob shows " << bob->read([](const q::AppState& s) {
        const auto it = s.peer.peer_emoji_fingerprint.find(alice_id);
        return it == s.peer.peer_emoji_fingerprint.end() ? std::string("none") : it->second;
    });
    EXPECT_EQ(trust_in(*alice), q::crypto::PeerTrust::Changed);
}

// A copy stored late whose written time says it came just after its author's previous message,
// before two answers the other side wrote later, with what its sender says it had seen when it
// wrote it (nothing said: a copy of an earlier version, or one made up); its message was said
// before the answers (the other side saw it live) or after them. It shows on neither side above
// the answers: its written time is not taken, and it stays where the backend put it.
void PeerRelink::dated_just_after_its_previous(const std::function<std::optional<std::int64_t>(std::int64_t, std::int64_t)>& seen,
                                               Written written) {
    ASSERT_TRUE(linked_within(20s));
    say_stored(*alice, "written before");
    if (written == Written::BeforeTheAnswers) cut_off([&] { say(*alice, "dated early"); });
    say_stored(*bob, "answer one");
    say_stored(*bob, "answer two");
    if (written == Written::AfterTheAnswers) cut_off([&] { say(*alice, "dated early"); });
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) {
        return std::ranges::count(s.conversations.messages, std::string("answer two"), &q::api::Message::body) == 1;
    }, 10s));
    const auto previous = stored_time_of(*alice, "written before");
    const auto last_answer = stored_time_of(*alice, "answer two");
    alice_again([&](const std::filesystem::path& data) {
        auto outbox = q::crypto::load_outbox(data, alice_id).entries;
        ASSERT_EQ(outbox.size(), 1u);
        outbox[0].sent_at = previous + 1;
        outbox[0].seen_at = seen(previous, last_answer);
        ASSERT_TRUE(q::crypto::save_outbox(data, alice_id, outbox));
    });
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.conversations.outbox.empty(); }, 10s));
    const std::vector<std::string> in_place{"written before", "answer one", "answer two", "dated early"};
    both_show(in_place, "the copy stored");
    for (LoopHarness* again : {bob.get(), alice.get()}) {
        start_again(*again);
        ASSERT_TRUE(again->wait_for(session_ready, 10s));
        open_direct(*again, again == bob.get() ? alice_id : bob_id);
        both_show(in_place, again == bob.get() ? "bob started again" : "alice started again");
    }
}

TEST_F(PeerRelink, ALateCopyThatSaysNothingOfWhatItsSenderSawJumpsNoMessage) {
    dated_just_after_its_previous([](std::int64_t, std::int64_t) { return std::nullopt; });
}

TEST_F(PeerRelink, ALateCopyShowsAfterWhatItsSenderHadSeen) {
    dated_just_after_its_previous([](std::int64_t, std::int64_t last_answer) { return last_answer; });
}

// A modified client's copy, written after Bob's answers and stored late, saying it was written
// just after Alice's previous message and that she had seen nothing since: Bob's answers say he
// had not seen it, so on neither side does it show above them, also once either starts again.
TEST_F(PeerRelink, ALateCopyWrittenAfterTheAnswersShowsAboveNoneOfThemWhateverItSaysOfItself) {
    dated_just_after_its_previous([](std::int64_t previous, std::int64_t) { return previous; }, Written::AfterTheAnswers);
}

// An outbox Alice's client cannot open (sealed under a key it does not have now) is set aside
// and a new one begun: her next sends are kept as ever (one cut off is stored at her next start),
// and once the set-aside file opens again its message is stored too, each shown once. The outbox
// folder is Alice's alone.
TEST_F(PeerRelink, AnOutboxThatCannotBeOpenedIsSetAsideAndItsMessagesSentOnceItOpens) {
    ASSERT_TRUE(linked_within(20s));
    say_stored(*alice, "written before");
    cut_off([&] { say(*alice, "in the sealed outbox"); });
    const auto folder = alice->data_dir() / "outbox";
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    std::optional<q::crypto::Bytes> sealed;
    alice_again([&](const std::filesystem::path& data) {
        const auto file = data / "outbox" / (alice_id + ".json");
        sealed = q::crypto::read_file(file);
        // The same file as another key sealed it: the client cannot open it now.
        auto other = *sealed;
        for (std::size_t i = 8; i < other.size(); ++i) other[i] ^= 0x5a;
        ASSERT_TRUE(q::crypto::write_file_atomic(file, other));
    });
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(linked_within(15s));
    say_stored(*alice, "sent as ever");
    cut_off([&] { say(*alice, "in the new outbox"); });
    EXPECT_FALSE(alice->read([](const q::AppState& s) {
        return q::testing::shown_toast(s) && q::testing::shown_toast(s)->starts_with("Could not save the outbox");
    })) << *alice->read([](const q::AppState& s) { return q::testing::shown_toast(s); });
    alice_again({});
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.conversations.outbox.empty(); }, 10s));
    // Bob still shows the message of the set-aside outbox as it came over the link.
    for (const auto* text : {"written before", "sent as ever", "in the new outbox"}) shown_once_on_both(text);
    // Its key is back: the set-aside file opens.
    alice_again([&](const std::filesystem::path& data) {
        std::vector<std::filesystem::path> aside;
        for (const auto& e : std::filesystem::directory_iterator(data / "outbox"))
            if (e.path().filename().string().starts_with(alice_id + ".json.unreadable-")) aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        ASSERT_TRUE(q::crypto::write_file_atomic(aside[0], *sealed));
    });
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.conversations.outbox.empty(); }, 10s));
    // After its author's later messages, as any copy stored after them: it may not show above them.
    both_show({"written before", "sent as ever", "in the new outbox", "in the sealed outbox"}, "the set-aside one sent");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{alice_id + ".json"});
}

// An outbox at its bound (100 entries, or 50 MB of texts and attachments, here waiting for a
// friend the client does not know yet) takes no further message: a send says so and leaves the
// text in the composer, and nothing goes over the link.
TEST_F(PeerRelink, AFullOutboxRefusesTheNextSend) {
    ASSERT_TRUE(linked_within(20s));
    const auto waiting = [](std::size_t count, std::size_t attachment_bytes) {
        std::vector<q::crypto::OutboxEntry> out;
        for (std::size_t i = 0; i < count; ++i) {
            out.push_back({"out-1-" + std::to_string(i), "c-elsewhere", "u-carol", "waiting", 1700000000000});
            if (attachment_bytes) {
                out.back().attachment = std::make_shared<const q::crypto::Bytes>(attachment_bytes, std::uint8_t{7});
                out.back().attachment_mime = "image/png";
            }
        }
        return out;
    };
    const struct {
        const char* name;
        std::vector<q::crypto::OutboxEntry> entries;
    } cases[] = {{"100 entries", waiting(q::crypto::outbox_entry_limit, 0)},
                 {"50 MB", waiting(10, q::crypto::outbox_byte_limit / 10)}};
    for (const auto& c : cases) {
        alice_again([&](const std::filesystem::path& data) { ASSERT_TRUE(q::crypto::save_outbox(data, alice_id, c.entries)); });
        ASSERT_TRUE(alice->wait_for([&](const q::AppState& s) { return s.conversations.outbox.size() == c.entries.size(); }));
        ASSERT_TRUE(linked_within(15s)) << c.name;
        const auto before = stored_count();
        alice->post(message(msg::MainViewInput2Changed{"one too many"}));
        alice->post(message(msg::SubmitComposer{}));
        EXPECT_TRUE(alice->wait_for([](const q::AppState& s) {
            return q::status::chat_text(s) == "The outbox is full: 100 messages or 50 MB wait for the server to store "
                                              "them. This one was not sent; try again once they are stored.";
        })) << c.name << ": " << rows(*alice, bob_id);
        EXPECT_EQ(alice->read([](const q::AppState& s) { return s.conversations.composer_text; }), "one too many") << c.name;
        say_stored(*bob, std::string("after ") + c.name);
        EXPECT_EQ(bob->read([](const q::AppState& s) { return shown(s, alice_id, "one too many"); }), 0u) << c.name;
        EXPECT_EQ(stored_count(), before + 1) << c.name;
        alice->post(message(msg::MainViewInput2Changed{""}));
    }
}

}  // namespace
