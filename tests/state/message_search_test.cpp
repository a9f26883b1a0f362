// The message search dialog: the two-byte rule, answers tagged with their query (an answer to
// an older text never replaces the current one), and the jump to a hit.
#include <gtest/gtest.h>

#include <atomic>

#include "loop_harness.hpp"
#include "net/client/client.hpp"
#include "one_account.hpp"
#include "state/update/reduce.hpp"
#include "util/private_home.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

q::StateMsg links(q::LinksMsg m) { return q::StateMsg{std::move(m)}; }

q::api::MessageSearchHit hit(std::string conversation_id, std::string label) {
    return {std::move(conversation_id), std::move(label), "m-1"};
}

std::vector<q::api::MessageSearchHit> hits(const q::AppState& s) { return s.search.message_search_results; }

q::AppState signed_in() {
    q::AppState s;
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://x");
    s.connection.session = q::api::AuthSession{};
    s.connection.session->token = "tok";
    return s;
}

}  // namespace

TEST(MessageSearch, SearchesFromTwoBytesWithTheQueryAsTyped) {
    struct Case {
        const char* typed;
        bool searches;
    } cases[] = {{" a ", false}, {"a", false}, {"", false}, {"ab", true}, {" ab ", true}, {"\u00e9", true}};
    for (const auto& c : cases) {
        auto s = signed_in();
        q::update::reduce(s, links(msg::OpenMessageSearch{}));
        s.search.message_search_results = {hit("c", "old")};
        const q::Effect e = q::update::reduce(s, links(msg::MessageSearchChanged{c.typed}));
        EXPECT_EQ(s.search.message_search_query, c.typed);
        EXPECT_EQ(e.is_none(), !c.searches) << c.typed;
        // Below two bytes the hits go at once; above, they stay until the answer comes.
        EXPECT_EQ(s.search.message_search_results.size(), c.searches ? 1u : 0u) << c.typed;
        if (!c.searches) continue;
        const auto& job = std::get<q::job::Call<q::MessageTask>>(std::get<q::MessageJob>(*std::get<q::JobBox>(e.kind)));
        EXPECT_EQ(job.task, q::MessageTask::SearchMessages);
        EXPECT_EQ(job.value, c.typed);  // the result names the query it answers
        EXPECT_EQ(job.args, (q::api::BackendObject{{"sessionToken", "tok"}, {"query", c.typed}}));
    }
    // Signed out the dialog does not open.
    q::AppState out;
    q::update::reduce(out, links(msg::OpenMessageSearch{}));
    EXPECT_FALSE(out.search.message_search_open);
}

TEST(MessageSearch, AnAnswerToAnOlderQueryNeverReplacesTheCurrentOne) {
    std::atomic<int> answers{0};
    auto o = q::testing::one_account::options();
    o.on_message = [&](const q::StateMsg& m) {
        const auto* l = std::get_if<q::LinksMsg>(&m);
        if (l && std::holds_alternative<msg::MessageSearchResult>(*l)) ++answers;
    };
    LoopHarness h(o);
    ASSERT_TRUE(q::testing::one_account::sign_in(h));

    // The real task: the backend has no search, which is no hits and no error.
    h.post(links(msg::OpenMessageSearch{}));
    h.post(links(msg::MessageSearchChanged{"he"}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return answers == 1; }));
    h.post(links(msg::MessageSearchChanged{"hel"}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return answers == 2; }));
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.search.message_search_results.empty(); }));
    EXPECT_NE(h.read([](const q::AppState& s) { return q::testing::shown_toast(s); }), "Search not available yet");

    // Answers that arrive out of order: the current one wins whatever came before or after.
    h.post(links(msg::MessageSearchResult{"he", std::vector{hit("c-old", "stale")}}));
    h.post(links(msg::MessageSearchResult{"hel", std::vector{hit("c-new", "current")}}));
    h.post(links(msg::MessageSearchResult{"he", std::vector{hit("c-old", "late and stale")}}));
    const q::client::Failure stale{q::client::Failure::Kind::Refused, "500: stale failure", 500, "stale failure"};
    h.post(links(msg::MessageSearchResult{"he", std::unexpected(stale)}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return answers == 6; }));
    EXPECT_EQ(h.read(hits), std::vector{hit("c-new", "current")});
    EXPECT_EQ(h.read([](const q::AppState& s) { return q::testing::shown_toast(s).value_or(""); }).find("stale failure"), std::string::npos);

    // A failure of the current query is a toast that says what was asked; the hits stay.
    q::client::Failure unreached{q::client::Failure::Kind::Network, "request failed: connect: Connection refused"};
    unreached.cause = q::client::Failure::Cause::Unreached;
    h.post(links(msg::MessageSearchResult{"hel", std::unexpected(unreached)}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return q::testing::shown_toast(s) == "Could not search the messages: Network error \u2014 check your connection and try again";
    }));
    EXPECT_EQ(h.read(hits).size(), 1u);

    // Closed meanwhile: the answer is dropped.
    h.post(links(msg::CloseMessageSearch{}));
    h.post(links(msg::MessageSearchResult{"hel", std::vector{hit("c-new", "after close")}}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return answers == 8; }));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return !s.search.message_search_open && s.search.message_search_query.empty() &&
               s.search.message_search_results.empty();
    }));
}

TEST(MessageSearch, JumpOpensTheHitsConversationAndClosesTheSearch) {
    PrivateHome home;  // opening a conversation looks in the data folder
    auto s = signed_in();
    q::api::Conversation group;
    group.conversation_id = "g-1";
    group.kind = "group";
    group.title = "Crew";
    s.conversations.conversations.push_back(group);
    q::api::Channel channel;
    channel.conversation_id = "ch-1";
    channel.name = "general";
    channel.channel_type = "text";
    s.servers.channels.push_back(channel);

    struct Case {
        const char* conversation;
        const char* kind;
    } cases[] = {{"ch-1", "channel"}, {"g-1", "group"}};
    for (const auto& c : cases) {
        q::update::reduce(s, links(msg::OpenMessageSearch{}));
        q::update::reduce(s, links(msg::MessageSearchChanged{"hi"}));
        q::update::reduce(s, links(msg::MessageSearchResult{"hi", std::vector{hit("x", "a"), hit(c.conversation, "b")}}));
        // One past the last hit does nothing.
        EXPECT_TRUE(q::update::reduce(s, links(msg::JumpToSearchResult{2})).is_none());
        EXPECT_TRUE(s.search.message_search_open);
        EXPECT_FALSE(q::update::reduce(s, links(msg::JumpToSearchResult{1})).is_none()) << c.conversation;
        EXPECT_EQ(s.conversations.selected_conversation_id, c.conversation);
        EXPECT_EQ(s.conversations.selected_conversation_kind, c.kind);
        EXPECT_FALSE(s.search.message_search_open);
        EXPECT_TRUE(s.search.message_search_query.empty() && s.search.message_search_results.empty());
    }
}
