// Pages of the open conversation as the live query delivers them: each page shares what it has
// in common with the one before, and the list shows every page exactly as a whole new list
// would, whatever changed in it (a message added, edited, removed, reacted to).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "two_friends.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

using namespace q::testing::two_friends;

class MessagePages : public ::testing::Test {
protected:
    void SetUp() override { sign_in_both(alice, bob); }

    // Adds a hook that counts the MessagesLoaded results the client takes in. The count tells a
    // test that a page arrived even when the list looks the same afterwards.
    static LoopHarness::Options counting(LoopHarness::Options o, std::atomic<int>& pages) {
        o.on_message = [&pages](const q::StateMsg& m) {
            const auto* result = std::get_if<q::ResultMsg>(&m);
            if (result && std::holds_alternative<msg::MessagesLoaded>(*result)) ++pages;
        };
        return o;
    }

    // Changes the backend's history of the conversation, announces it and waits for the page.
    void change(const std::string& conversation_id, const std::function<void(std::vector<fx::World::StoredMessage>&)>& f) {
        // The history is changed before the announcement, so the page fetched because of it
        // already holds the change.
        alice.backend().with_data([&](fx::BackendData& d) { f(d.world.messages[conversation_id]); });
        // Read before the push. Taken afterwards, it might already include the new page, and the
        // wait would then look for one more that never comes.
        const int before = pages;
        alice.backend().push_socket_text(fx::Json{{"type", "message.new"}, {"channel", conversation_id}}.dump());
        ASSERT_TRUE(alice.wait_for([&](const q::AppState&) { return pages > before; }));
    }

    // Gives one string per message: the body, followed by the count of its first reaction if it
    // has any. The body "b2" with one reaction reads "b2 +1".
    std::vector<std::string> shown() {
        return alice.read([](const q::AppState& s) {
            std::vector<std::string> bodies;
            for (const auto& m : s.conversations.messages)
                bodies.push_back(m.body + (m.reactions.empty() ? "" : " +" + std::to_string(m.reactions.front().count)));
            return bodies;
        });
    }

    // Declared before the clients because members are built in order and destroyed in reverse: the
    // hook in alice refers to this counter, so it must outlive her. Bob comes last, as his options
    // are made from alice.
    std::atomic<int> pages{0};
    LoopHarness alice{counting(alice_options(), pages)};
    LoopHarness bob{bob_options(alice)};
};

// All messages share one created_at, so the order expected in the steps is that of the history
// vector and not of time.
fx::World::StoredMessage plain(const std::string& conversation_id, const std::string& id, const std::string& body) {
    fx::World::StoredMessage m;
    m.record = {{"id", id},        {"conversation_id", conversation_id}, {"author_id", bob_id},
                {"author", {{"id", bob_id}, {"display_name", "bob"}}},
                {"body", body},    {"kind", "text"},                    {"encrypted", false},
                {"created_at", 1'700'000'000'000}, {"deleted", false},  {"pinned", false}};
    return m;
}

TEST_F(MessagePages, EveryPageShowsAsAWholeNewListWould) {
    alice.post(conversation(msg::GroupNameChanged{"Crew"}));
    alice.post(conversation(msg::ToggleGroupMember{bob_id}));
    alice.post(conversation(msg::CreateGroup{}));
    std::string group;
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
        const auto& c = s.conversations;
        // Waiting for the loading to end keeps the group's first load from being taken for the
        // page of the first step.
        if (c.selected_conversation_kind != "group" || !c.selected_conversation_id || c.messages_loading) return false;
        group = *c.selected_conversation_id;
        return true;
    }));

    using History = std::vector<fx::World::StoredMessage>;
    // The steps build on each other: each changes the history the one before left behind, so
    // moving or removing one alters what the later ones must show.
    struct Step {
        const char* what;
        std::function<void(History&)> change;
        std::vector<std::string> shown;
    };
    // The index counts in the history as it is at that step, so 1 means "b" while "a" is still in
    // front.
    const auto body = [](History& h, std::size_t i, const char* text) { h[i].record["body"] = text; };
    const std::vector<Step> steps = {
        {"three arrive", [&](History& h) { for (const char* id : {"a", "b", "c"}) h.push_back(plain(group, id, id)); },
         {"a", "b", "c"}},
        {"one more", [&](History& h) { h.push_back(plain(group, "d", "d")); }, {"a", "b", "c", "d"}},
        {"the second edited", [&](History& h) { body(h, 1, "b2"); }, {"a", "b2", "c", "d"}},
        {"the first removed", [&](History& h) { h.erase(h.begin()); }, {"b2", "c", "d"}},
        {"the last removed, two added", [&](History& h) {
             // Starting from b2, c, d, this drops d and adds e and f. The page grows by one, yet
             // only its first two messages match the previous page, so comparing lengths alone
             // would not reveal the change.
             h.pop_back();
             h.push_back(plain(group, "e", "e"));
             h.push_back(plain(group, "f", "f"));
         },
         {"b2", "c", "e", "f"}},
        {"nothing changed", [](History&) {}, {"b2", "c", "e", "f"}},
        {"a reaction on the first", [&](History& h) { h[0].reactions["\U0001F44D"] = {alice_id}; },
         {"b2 +1", "c", "e", "f"}},
        {"all gone", [](History& h) { h.clear(); }, {}},
    };
    for (const auto& step : steps) {
        // Returns once the page has been taken in, so the list read next belongs to this step and
        // not to the one before.
        change(group, step.change);
        EXPECT_EQ(shown(), step.shown) << step.what;
    }
}

}  // namespace
