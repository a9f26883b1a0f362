// One account on two computers: Alice signs in from a second home (its own data folder, so its
// own key, published at its sign-in) while Bob's client runs on and is never started again. Bob's
// link follows the key the backend publishes for Alice now, and each side says what it knows of
// a key that changed. The backend runs on a core of its own that never signs in; the waits are
// the shipped ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "crypto/base64.hpp"
#include "crypto/history.hpp"
#include "crypto/stores/trust_store.hpp"
#include "relay_server/test_relay.hpp"
#include "runtime/runtime.hpp"
#include "state/status_lines.hpp"
#include "two_friends.hpp"
#include "util/env_guard.hpp"
#include "util/private_home.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;
using namespace std::chrono_literals;

namespace {

// The first computer's line once another computer of its account signed in later.
constexpr std::string_view elsewhere =
    "Direct messages now go to this account's other computer, signed in later; sign in again here to take them back";

using namespace q::testing::two_friends;

// Every direct page a client's job decrypted, as it reaches the state: why each message of it,
// by id, could not be opened, in every page that held it.
struct PagesSeen {
    std::mutex lock;
    std::map<std::string, std::set<q::api::Unopened>> unopened;
    std::set<q::api::Unopened> of(const std::string& id) {
        std::lock_guard held(lock);
        return unopened[id];
    }
};

LoopHarness::Options watching(LoopHarness::Options o, std::shared_ptr<PagesSeen> seen) {
    o.on_message = [seen](const q::StateMsg& m) {
        const auto* crypto = std::get_if<q::CryptoMsg>(&m);
        const auto* page = crypto ? std::get_if<msg::DirectPageDecrypted>(crypto) : nullptr;
        if (!page) return;
        std::lock_guard held(seen->lock);
        for (const auto& row : page->messages) seen->unopened[row.id].insert(row.unopened);
    };
    return o;
}

std::string own_key(LoopHarness& h) {
    return h.read([](const q::AppState& s) { return s.crypto.own_public_key.value_or(""); });
}

class SecondComputer : public ::testing::Test {
protected:
    void SetUp() override {
        sign_in_on_world(world, *alice, "alice", alice_id);
        sign_in_on_world(world, *bob, "bob", bob_id);
        open_direct(*alice, bob_id);
        open_direct(*bob, alice_id);
        ASSERT_TRUE(linked(*alice, 20s)) << what_bob_shows();
    }

    // Alice's second computer: a client in a home of its own, signed in as Alice. The keyring
    // every client of the test uses stays the test's own while it runs (a home names it).
    struct Computer {
        std::unique_ptr<LoopHarness> core;
        std::unique_ptr<EnvGuard> keyring;
    };
    Computer second_computer(std::shared_ptr<PagesSeen> seen = std::make_shared<PagesSeen>()) {
        Computer c{std::make_unique<LoopHarness>(watching(bob_options(world), std::move(seen))), nullptr};
        c.keyring = std::make_unique<EnvGuard>("XDG_DATA_HOME", keyring_home.path().c_str());
        sign_in_on_world(world, *c.core, "alice", alice_id);
        open_direct(*c.core, bob_id);
        return c;
    }

    // Bob's link is up with this computer of Alice's, both sides say so, and Bob's link runs
    // with that computer's key.
    bool linked(LoopHarness& computer, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        const std::string key = q::crypto::key_fingerprint(own_key(computer));
        const auto left = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        };
        return bob->wait_for([&](const q::AppState& s) {
                   const auto id = s.peer.peer_key_id.find(alice_id);
                   return link_up(s, alice_id) && id != s.peer.peer_key_id.end() && id->second == key;
               }, left()) &&
               computer.wait_for([](const q::AppState& s) { return link_up(s, bob_id); }, left());
    }

    std::string what_bob_shows() {
        return bob->read([](const q::AppState& s) {
            const auto id = s.peer.peer_key_id.find(alice_id);
            return "[" + q::status::chat_text(s).value_or("") + "] (" + q::status::link_text(s, alice_id) + ") key " +
                   (id == s.peer.peer_key_id.end() ? std::string("none") : id->second);
        });
    }

    // Each side's friends list has the other's key (the list is read on its period).
    void keys_listed() {
        for (auto* h : {alice.get(), bob.get()}) {
            const std::string other = h == alice.get() ? bob_id : alice_id;
            ASSERT_TRUE(h->wait_for([&](const q::AppState& s) {
                return std::ranges::any_of(s.friends.friends, [&](const q::api::Friend& f) {
                    return f.user_id == other && !f.public_key.empty();
                });
            }, 45s));
        }
    }

    // Bob writes `text` in his open chat with Alice; the backend's id of the message.
    std::string send(const std::string& text) {
        const std::string chat = bob->read([](const q::AppState& s) { return *s.conversations.selected_conversation_id; });
        const auto before = stored(world.backend(), chat).size();
        bob->post(message(msg::MainViewInput2Changed{text}));
        bob->post(message(msg::SubmitComposer{}));
        EXPECT_TRUE(bob->wait_for([&](const q::AppState&) { return stored(world.backend(), chat).size() == before + 1; }))
            << text;
        return stored(world.backend(), chat).back().value("id", "");
    }
    std::string chat_id() {
        return bob->read([](const q::AppState& s) { return *s.conversations.selected_conversation_id; });
    }

    static std::optional<q::api::Message> row_in(const q::AppState& s, const std::string& id) {
        const auto& list = s.conversations.messages;
        const auto m = std::ranges::find(list, id, &q::api::Message::id);
        if (m == list.end()) return std::nullopt;
        return *m;
    }
    static std::optional<q::api::Message> row(LoopHarness& h, const std::string& id) {
        return h.read([&](const q::AppState& s) { return row_in(s, id); });
    }
    static std::string unopened(LoopHarness& h, const std::string& id) {
        const auto m = row(h, id);
        return m ? std::string(q::status::unopened_text(m->unopened)) : std::string("no row");
    }
    static std::string rows(LoopHarness& h) {
        return h.read([](const q::AppState& s) {
            std::string out;
            for (const auto& m : s.conversations.messages)
                out += m.id + "=" + m.body.substr(0, 40) + "/" + std::to_string(static_cast<int>(m.unopened)) + "; ";
            return out;
        });
    }

    void TearDown() override { shut_links(*alice, *bob); }

    q::runtime::Runtime relay_rt{1};
    std::unique_ptr<tessaloy::test::TestRelay> relay =
        std::make_unique<tessaloy::test::TestRelay>(q::runtime::asio::make_strand(relay_rt.executor()));
    EnvGuard relay_env{"TESSALOY_RELAY", relay->base_url().c_str()};
    LoopHarness world{world_options()};
    std::shared_ptr<PagesSeen> alice_pages = std::make_shared<PagesSeen>();
    std::unique_ptr<LoopHarness> alice = std::make_unique<LoopHarness>(watching(bob_options(world), alice_pages));
    std::unique_ptr<LoopHarness> bob = std::make_unique<LoopHarness>(bob_options(world));
    TempDir keyring_home;
    EnvGuard keyring{"XDG_DATA_HOME", keyring_home.path().c_str()};
};

// Alice's computers take turns, in either order of one signing in and the other quitting: Bob's
// link follows each computer's key as the backend publishes it, without Bob starting again. The
// bound is the friends list's own period (the backend tells no one of a new key) and the link's
// setup after it.
TEST_F(SecondComputer, BobsLinkFollowsWhicheverComputerSignedInLast) {
    constexpr auto bound = 45s;
    // The first computer quits, the second signs in, quits, and the first starts again.
    alice->restart_core([&](const std::filesystem::path&) {
        auto second = second_computer();
        EXPECT_TRUE(linked(*second.core, bound)) << "second computer, the first quit: " << what_bob_shows();
    });
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    EXPECT_TRUE(linked(*alice, bound)) << "the first computer back: " << what_bob_shows();

    // The second signs in while the first runs; then it quits, and the first signs in again.
    {
        auto second = second_computer();
        EXPECT_TRUE(linked(*second.core, bound)) << "second computer beside the first: " << what_bob_shows();
    }
    ASSERT_TRUE(alice->disk_settled());
    alice->restart_core();
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    EXPECT_TRUE(linked(*alice, bound)) << "the first computer signed in again: " << what_bob_shows();
}

// The first computer, still running when the second signs in, says once where the direct
// messages go now, keeps no live link (its invites would take the second one's place) and
// publishes nothing by itself; signed in again, it takes them back and the line goes.
TEST_F(SecondComputer, TheFirstComputerSaysTheOtherOneSignedInLater) {
    const auto says_elsewhere = [&](const q::AppState& s) { return q::status::chat_text(s) == elsewhere; };
    const auto published = [&] {
        std::string key;
        world.backend().with_data([&](fx::BackendData& d) { key = d.world.users[alice_id].value("public_key", ""); });
        return key;
    };
    EXPECT_FALSE(alice->read(says_elsewhere));
    auto second = second_computer();
    // The account's list is read on its period: the backend tells no one of the new key.
    ASSERT_TRUE(alice->wait_for(says_elsewhere, 45s)) << alice->read([](const q::AppState& s) {
        return q::status::chat_text(s).value_or("no line");
    });
    EXPECT_TRUE(alice->read([](const q::AppState& s) { return !link_up(s, bob_id) && s.peer.peer_links.empty(); }));
    EXPECT_TRUE(linked(*second.core, 45s)) << what_bob_shows();
    EXPECT_EQ(published(), own_key(*second.core));
    // Another period of the account's list: still the second computer's key, and the line once.
    const auto asked = world.backend().requests().size();
    ASSERT_TRUE(alice->wait_for([&](const q::AppState&) {
        const auto requests = world.backend().requests();
        return std::ranges::count_if(requests.begin() + static_cast<std::ptrdiff_t>(asked), requests.end(),
                                     [](const fx::RecordedRequest& r) { return r.target == "/auth/me"; }) > 0;
    }, 45s));
    EXPECT_EQ(published(), own_key(*second.core));
    EXPECT_TRUE(alice->read(says_elsewhere));

    ASSERT_TRUE(alice->disk_settled());
    alice->restart_core();
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    const std::string first_key = own_key(*alice);
    EXPECT_TRUE(alice->wait_for([&](const q::AppState&) { return published() == first_key; }, 10s));
    EXPECT_FALSE(alice->read(says_elsewhere));
}

// The first computer runs on after the second signed in: what Bob writes from then on is sealed
// for the second computer's key, and the first says so in that message's row instead of "Unable
// to decrypt". A message it cannot open from before it saw the other key claims nothing of the
// kind; the second computer's rows for what was written before it signed in say they were for
// the other computer (its key was not published then).
TEST_F(SecondComputer, TheFirstComputerSaysWhichMessagesWereWrittenForTheOtherOne) {
    using q::api::Unopened;
    keys_listed();
    const std::string first_id = send("written for the first computer");
    const std::string chat = chat_id();
    ASSERT_TRUE(alice->wait_for([&](const q::AppState& s) {
        const auto m = row_in(s, first_id);
        return m && m->body == "written for the first computer";
    }, 45s)) << first_id << ": " << rows(*alice);
    // A stored copy whose seal was broken on its way, from before the second computer came.
    const std::string broken_id = "m-broken";
    world.backend().with_data([&](fx::BackendData& d) {
        auto& list = d.world.messages[chat];
        auto copy = list.back();
        auto bytes = *q::crypto::base64_decode(copy.record.value("body", ""));
        bytes.back() ^= 0x01;
        copy.record["id"] = broken_id;
        copy.record["body"] = q::crypto::base64_encode(bytes);
        list.insert(list.end() - 1, std::move(copy));
    });

    auto second = second_computer();
    ASSERT_TRUE(alice->wait_for([&](const q::AppState& s) { return q::status::chat_text(s) == elsewhere; }, 45s));
    ASSERT_TRUE(linked(*second.core, 45s)) << what_bob_shows();
    const std::string second_id = send("written for the second computer");

    ASSERT_TRUE(alice->wait_for([&](const q::AppState& s) { return row_in(s, second_id).has_value(); }));
    EXPECT_EQ(unopened(*alice, second_id), "Written for this account's other computer");
    EXPECT_EQ(row(*alice, second_id)->unopened, Unopened::ForOtherComputer);
    EXPECT_EQ(unopened(*alice, broken_id), q::crypto::unable_to_decrypt);
    EXPECT_EQ(row(*alice, first_id)->body, "written for the first computer");
    EXPECT_EQ(row(*alice, first_id)->unopened, Unopened::No);

    // The second computer reads what was written for it; what came before it was for the other.
    EXPECT_TRUE(second.core->wait_for([&](const q::AppState& s) {
        const auto m = row_in(s, second_id);
        return m && m->body == "written for the second computer";
    }));
    EXPECT_TRUE(second.core->wait_for([&](const q::AppState& s) { return row_in(s, first_id).has_value(); }));
    EXPECT_EQ(unopened(*second.core, first_id), "Written for this account's other computer");
    EXPECT_EQ(unopened(*second.core, broken_id), "Written for this account's other computer");
}

// Bob wrote to Alice before her second computer signed in: sealed for the first computer's key,
// since the second one's key was published only at its sign-in. The second computer says of each
// that it was written for the other computer in every page it shows, never "Unable to decrypt",
// also before its key's publication came back; what Bob writes once he has its key opens there.
TEST_F(SecondComputer, TheSecondComputerSaysWhichMessagesWereWrittenForTheFirstOne) {
    using q::api::Unopened;
    keys_listed();
    const std::vector<std::string> before = {send("the first one, for the first computer"),
                                             send("the second one, for the first computer")};
    ASSERT_TRUE(alice->wait_for([&](const q::AppState& s) { return row_in(s, before.back()).has_value(); }, 45s));

    auto pages = std::make_shared<PagesSeen>();
    auto second = second_computer(pages);
    ASSERT_TRUE(second.core->wait_for([&](const q::AppState& s) {
        return std::ranges::all_of(before, [&](const std::string& id) {
            const auto m = row_in(s, id);
            return m && m->unopened == Unopened::ForOtherComputer;
        });
    })) << rows(*second.core);
    for (const auto& id : before) {
        EXPECT_EQ(unopened(*second.core, id), "Written for this account's other computer") << id;
        EXPECT_EQ(pages->of(id), std::set<Unopened>{Unopened::ForOtherComputer}) << id;
    }

    ASSERT_TRUE(linked(*second.core, 45s)) << what_bob_shows();
    const std::string after = send("written after the second computer signed in");
    EXPECT_TRUE(second.core->wait_for([&](const q::AppState& s) {
        const auto m = row_in(s, after);
        return m && m->body == "written after the second computer signed in" && m->unopened == Unopened::No;
    }, 20s)) << rows(*second.core);
    for (const auto& id : before) EXPECT_EQ(pages->of(id), std::set<Unopened>{Unopened::ForOtherComputer}) << id;
}

// The first computer saw the second one's key published and said which message was written for
// it. Started again while the second runs on (its start publishes its own key once more), it
// reads the same message from the record beside its key and says the same of it in every page,
// also when started once more after its own key is the published one again.
TEST_F(SecondComputer, TheFirstComputerKeepsItsLineAcrossARestart) {
    using q::api::Unopened;
    keys_listed();
    const std::string first_id = send("written for the first computer");
    ASSERT_TRUE(alice->wait_for([&](const q::AppState& s) { return row_in(s, first_id).has_value(); }, 45s));
    auto second = second_computer();
    ASSERT_TRUE(alice->wait_for([&](const q::AppState& s) { return q::status::chat_text(s) == elsewhere; }, 45s));
    ASSERT_TRUE(linked(*second.core, 45s)) << what_bob_shows();
    const std::string second_id = send("written for the second computer");
    ASSERT_TRUE(alice->wait_for([&](const q::AppState& s) {
        const auto m = row_in(s, second_id);
        return m && m->unopened == Unopened::ForOtherComputer;
    })) << rows(*alice);

    ASSERT_TRUE(alice->disk_settled());
    alice->restart_core();
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    const auto says_so = [&](const q::AppState& s) {
        const auto m = row_in(s, second_id);
        return m && m->unopened == Unopened::ForOtherComputer;
    };
    ASSERT_TRUE(alice->wait_for(says_so)) << rows(*alice);
    EXPECT_EQ(unopened(*alice, second_id), "Written for this account's other computer");
    EXPECT_EQ(row(*alice, first_id)->body, "written for the first computer");

    // Its key is the published one again; the chat, opened anew, reads its page once more.
    const std::string first_key = own_key(*alice);
    ASSERT_TRUE(alice->wait_for([&](const q::AppState&) {
        std::string key;
        world.backend().with_data([&](fx::BackendData& d) { key = d.world.users[alice_id].value("public_key", ""); });
        return key == first_key;
    }, 10s));
    ASSERT_TRUE(alice->wait_for([](const q::AppState& s) { return s.crypto.key_published; }));
    ASSERT_TRUE(alice->disk_settled());
    alice->restart_core();
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    EXPECT_TRUE(alice->wait_for(says_so)) << rows(*alice);
    EXPECT_EQ(alice_pages->of(second_id), std::set<Unopened>{Unopened::ForOtherComputer});
}

// Bob has not verified Alice: her new key is said in his chat with her, as one plain line, until
// he opens the comparison of the new code or her key changes back; his link follows the key.
TEST_F(SecondComputer, AnUnverifiedFriendsNewKeyIsSaidUntilComparedOrBack) {
    constexpr std::string_view changed =
        "alice's security key changed (a new computer or a reinstall): compare the safety code again";
    const auto says_changed = [&](const q::AppState& s) { return q::status::chat_text(s) == changed; };
    EXPECT_FALSE(bob->read(says_changed));
    // The first computer quits, so Bob's link follows the second one's key.
    alice->restart_core([&](const std::filesystem::path&) {
        auto second = second_computer();
        EXPECT_TRUE(bob->wait_for(says_changed, 45s)) << what_bob_shows();
        ASSERT_TRUE(linked(*second.core, 45s)) << what_bob_shows();
        EXPECT_TRUE(bob->read(says_changed)) << "the link came up with the new key";
        EXPECT_EQ(second.core->read([](const q::AppState& s) { return q::status::link_pill(s).find("not checked"); }),
                  std::string::npos);
    });
    // The first computer back: the key Bob knew before, so the line goes.
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    ASSERT_TRUE(linked(*alice, 45s)) << what_bob_shows();
    EXPECT_FALSE(bob->read(says_changed)) << what_bob_shows();

    // The second again: said again, until Bob opens the comparison of the new code.
    auto second = second_computer();
    ASSERT_TRUE(bob->wait_for(says_changed, 45s)) << what_bob_shows();
    ASSERT_TRUE(linked(*second.core, 45s)) << what_bob_shows();
    bob->post(conversation(msg::CompareVerifyCodes{}));
    EXPECT_TRUE(bob->wait_for([](const q::AppState& s) { return s.peer.comparing_code.has_value(); }));
    EXPECT_FALSE(bob->read(says_changed)) << what_bob_shows();
}

// Bob verified Alice's first computer: the second one's key shows as changed, and no link runs
// with it until Bob compares it; the second computer says Bob has not checked its key. The
// verified mark never stands beside the new code.
TEST_F(SecondComputer, AVerifiedFriendsNewKeyGetsNothingUntilCompared) {
    bob->post(conversation(msg::CompareVerifyCodes{}));
    bob->post(conversation(msg::VerifyCodesMatch{}));
    ASSERT_TRUE(bob->wait_for([](const q::AppState& s) {
        const auto it = s.peer.peer_key_state.find(alice_id);
        return it != s.peer.peer_key_state.end() && it->second.trust == q::crypto::PeerTrust::Verified;
    }));
    alice->restart_core([&](const std::filesystem::path&) {
        auto second = second_computer();
        const std::string new_key = q::crypto::key_fingerprint(own_key(*second.core));
        EXPECT_TRUE(bob->wait_for([](const q::AppState& s) {
            const auto it = s.peer.peer_key_state.find(alice_id);
            return it != s.peer.peer_key_state.end() && it->second.trust == q::crypto::PeerTrust::Changed &&
                   q::status::chat_text(s) == q::crypto::security_key_changed;
        }, 45s)) << what_bob_shows();
        // The second computer is told why no link comes.
        constexpr std::string_view unchecked = "bob has not checked your new key yet: compare safety codes";
        EXPECT_TRUE(second.core->wait_for([&](const q::AppState& s) { return q::status::link_pill(s) == unchecked; }, 30s))
            << second.core->read([](const q::AppState& s) { return q::status::link_pill(s); });
        EXPECT_EQ(second.core->read([](const q::AppState& s) { return q::status::link_warning(s); }), unchecked);
        // The second computer offers its link; Bob runs none for its key.
        EXPECT_TRUE(second.core->wait_for([&](const q::AppState& s) { return s.peer.peer_links.contains(bob_id); }));
        EXPECT_FALSE(bob->read([&](const q::AppState& s) {
            const auto id = s.peer.peer_key_id.find(alice_id);
            return link_up(s, alice_id) || s.peer.peer_links.contains(alice_id) ||
                   (id != s.peer.peer_key_id.end() && id->second == new_key);
        })) << what_bob_shows();
        EXPECT_FALSE(second.core->read([](const q::AppState& s) { return link_up(s, bob_id); }));
    });
    // The verified computer back: the verified key, and the link with it.
    ASSERT_TRUE(alice->wait_for(session_ready, 10s));
    open_direct(*alice, bob_id);
    EXPECT_TRUE(linked(*alice, 45s)) << what_bob_shows();
    EXPECT_EQ(bob->read([](const q::AppState& s) { return s.peer.peer_key_state.at(alice_id).trust; }),
              q::crypto::PeerTrust::Verified);
}

// Bob holds the key of a group with Alice and has moved on to their direct chat: no client that
// holds the key has the group open. Alice's second computer, whose key the group's key was never
// sealed for, reads what Bob wrote before it signed in, without Bob opening the group again. The
// bound is the sharer's period (the backend tells no one of a new key) and the reader's retry.
TEST_F(SecondComputer, AGroupKeyReachesTheSecondComputerWithTheGroupClosedOnTheSharer) {
    ASSERT_TRUE(bob->wait_for([](const q::AppState& s) { return !s.friends.friends.empty(); }));
    bob->post(conversation(msg::GroupNameChanged{"Pair"}));
    bob->post(conversation(msg::ToggleGroupMember{alice_id}));
    bob->post(conversation(msg::CreateGroup{}));
    std::string group;
    ASSERT_TRUE(bob->wait_for([&](const q::AppState& s) {
        const auto& c = s.conversations;
        if (c.selected_conversation_kind != "group" || !c.selected_conversation_id) return false;
        group = *c.selected_conversation_id;
        return s.crypto.group_keys && s.crypto.group_keys->get(group);
    }));
    const auto before = stored(world.backend(), group).size();
    bob->post(message(msg::MainViewInput2Changed{"plans for the weekend"}));
    bob->post(message(msg::SubmitComposer{}));
    ASSERT_TRUE(bob->wait_for([&](const q::AppState&) { return stored(world.backend(), group).size() == before + 1; }));
    ASSERT_TRUE(stored(world.backend(), group).back().value("encrypted", false));
    open_direct(*bob, alice_id);

    auto second = second_computer();
    ASSERT_TRUE(second.core->wait_for([&](const q::AppState& s) {
        return std::ranges::any_of(s.conversations.conversations,
                                   [&](const q::api::Conversation& c) { return c.conversation_id == group; });
    }));
    second.core->post(conversation(msg::OpenConversation{group}));
    const auto reads = [](const q::AppState& s) {
        return std::ranges::any_of(s.conversations.messages,
                                   [](const q::api::Message& m) { return m.body == "plans for the weekend"; });
    };
    EXPECT_TRUE(second.core->wait_for(reads, 45s)) << second.core->read([](const q::AppState& s) {
        return q::status::chat_text(s).value_or("no line");
    });
    EXPECT_EQ(bob->read([](const q::AppState& s) { return s.conversations.selected_conversation_kind; }), "direct");
}

}  // namespace
