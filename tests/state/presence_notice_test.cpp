// What a presence notice costs and what it changes: the real loop, runtime and tasks against the
// loopback backend. A notice that names a user refreshes the rows that show them with a look-up
// of them, and a friend's with one read of the friends list, whose period then leaves that
// friend's presence out once; no list that presence does not change is read for any notice; the
// suggestions keep a page and are read when the friends page opens.
#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "crypto/stores/local_settings.hpp"
#include "routes_conv.hpp"
#include "routes_social.hpp"

#include "loop_harness.hpp"

#include <gtest/gtest.h>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

// Alice signed in from her saved session, friends with Bob and Carol, beside `strangers` other
// users the backend may suggest.
LoopHarness::Options alice_with_friends(int strangers = 0) {
    LoopHarness::Options o;
    o.serve = [strangers](fx::LoopbackBackend& b) {
        fx::add_conv_routes(b);
        fx::add_social_routes(b);
        b.with_data([&](fx::BackendData& d) {
            d.world.add_user("u-alice", "alice", "tok-alice", {{"email", "alice@example.org"}, {"email_verified", true}});
            for (const char* id : {"u-bob", "u-carol"}) {
                d.world.add_user(id, id + 2);
                d.world.befriend("u-alice", id);
                d.presence[id] = {{"user_id", id}, {"status", "offline"}, {"last_seen_at", 1'000}};
            }
            for (int i = 0; i < strangers; ++i) d.world.add_user("u-s" + std::to_string(i), "s" + std::to_string(i));
        });
    };
    o.prepare = [](const auto& dir) { q::crypto::save_session_file(dir, "tok-alice"); };
    return o;
}

// The requests of each friend list and of the look-ups, by path.
std::map<std::string, int> asked(LoopHarness& h) {
    std::map<std::string, int> out;
    for (const auto& r : h.backend().requests())
        if (r.method == "GET") ++out[r.target];
    return out;
}

// The requests to `path` since `before`.
int asked_since(LoopHarness& h, const std::map<std::string, int>& before, const std::string& path) {
    const auto now = asked(h);
    const auto at = now.find(path);
    const auto was = before.find(path);
    return (at == now.end() ? 0 : at->second) - (was == before.end() ? 0 : was->second);
}

const q::api::Friend* friend_of(const q::AppState& s, std::string_view id) {
    const auto f = std::ranges::find(s.friends.friends, id, &q::api::Friend::user_id);
    return f == s.friends.friends.end() ? nullptr : &*f;
}

// The friend lists that no presence changes.
constexpr const char* presence_free_lists[] = {"/friends/requests", "/friends/stats", "/blocks", "/friends/suggestions"};

// Signed in, each list read once and the socket open.
void signed_in_with_lists(LoopHarness& h) {
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        const auto now = asked(h);
        return s.friends.friends.size() == 2 && s.friends.social_stats.friends_total == 2 &&
               std::ranges::all_of(presence_free_lists, [&](const char* list) { return now.contains(list); }) &&
               h.backend().open_sockets() > 0;
    }));
}

}  // namespace

// A friend who comes online, goes idle, then invisible: each notice that names them without a
// name is a look-up of them and one read of the friends list (their name or picture may be what
// changed), and their row follows it; a burst of such notices reads the list once.
TEST(PresenceNotices, ANoticeNamingAFriendLooksThemUpAndReadsTheFriendsListOnce) {
    LoopHarness h(alice_with_friends());
    signed_in_with_lists(h);
    const auto before = asked(h);
    struct Step {
        const char* status;
        const char* shown;  // the friend record's presence after it
    };
    // Invisible reads as offline to others, as the backend answers it.
    const Step steps[] = {{"online", "online"}, {"idle", "idle"}, {"invisible", "offline"}};
    int read = 0;
    for (const auto& step : steps) {
        h.backend().with_data([&](fx::BackendData& d) {
            d.presence["u-bob"] = {{"user_id", "u-bob"}, {"status", step.status}, {"last_seen_at", 2'000}};
        });
        h.backend().push_socket_text(R"({"type":"presence","payload":{"user_id":"u-bob"}})");
        ++read;
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
            const auto* bob = friend_of(s, "u-bob");
            return bob && bob->presence == step.shown && s.servers.presence_asked.empty() &&
                   asked_since(h, before, "/friends") == read;
        })) << step.status;
        EXPECT_GE(asked_since(h, before, "/presence/u-bob"), read) << step.status;
    }
    for (const char* list : presence_free_lists) EXPECT_EQ(asked_since(h, before, list), 0) << list;

    // A burst of notices of one friend reads the list once.
    for (int i = 0; i < 3; ++i) h.backend().push_socket_text(R"({"type":"presence","payload":{"user_id":"u-bob"}})");
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return asked_since(h, before, "/friends") == read + 1; }));

    // A notice of someone no row shows asks for nothing.
    const auto quiet = asked(h);
    h.backend().push_socket_text(R"({"type":"presence","payload":{"user_id":"u-nobody"}})");
    h.backend().push_socket_text(R"({"type":"presence","payload":{"user_id":"u-carol"}})");
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) {
        return asked_since(h, quiet, "/presence/u-carol") >= 1 && asked_since(h, quiet, "/friends") == 1;
    }));
    EXPECT_EQ(asked_since(h, before, "/presence/u-nobody"), 0);
    EXPECT_EQ(asked_since(h, before, "/friends"), read + 2) << "the first notice's burst";
}

// Notices that name friends without a name, in a burst: each named friend is looked up, and the
// friends list is read for their names once, or twice when the burst outlasts the read under
// way; that read looks none of the friends it held up again (their look-ups bring their
// presence), so the rows keep what the look-ups said. A friend new to the list is looked up.
TEST(PresenceNotices, AReadOfNamesAfterNoticesLooksUpOnlyTheFriendsItDidNotHold) {
    auto options = alice_with_friends();
    options.timing.period = std::chrono::minutes(10);  // no periodic read among those counted
    LoopHarness h(options);
    signed_in_with_lists(h);
    const auto before = asked(h);
    h.backend().with_data([](fx::BackendData& d) {
        d.presence["u-bob"] = {{"user_id", "u-bob"}, {"status", "online"}, {"last_seen_at", 2'000}};
        d.presence["u-carol"] = {{"user_id", "u-carol"}, {"status", "dnd"}, {"last_seen_at", 2'000}};
    });
    for (const char* id : {"u-bob", "u-carol", "u-bob"})
        h.backend().push_socket_text(fx::Json{{"type", "presence"}, {"payload", {{"user_id", id}}}}.dump());
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        return friend_of(s, "u-bob")->presence == "online" && friend_of(s, "u-carol")->presence == "dnd" &&
               s.servers.presence_asked.empty() && asked_since(h, before, "/friends") >= 1;
    }));
    // Whatever read of names was still to come has come.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int reads = asked_since(h, before, "/friends");
    EXPECT_LE(reads, 2);
    EXPECT_GE(asked_since(h, before, "/presence/u-bob"), 1);
    EXPECT_LE(asked_since(h, before, "/presence/u-bob"), 2) << "once more at most, after the look-up on its way";
    EXPECT_EQ(asked_since(h, before, "/presence/u-carol"), 1);
    EXPECT_EQ(h.read([](const q::AppState& s) { return friend_of(s, "u-bob")->presence; }), "online");
    EXPECT_EQ(h.read([](const q::AppState& s) { return friend_of(s, "u-carol")->presence; }), "dnd");

    // Dave became a friend; a notice of Bob brings him into the list with his presence looked up.
    h.backend().with_data([](fx::BackendData& d) {
        d.world.add_user("u-dave", "dave");
        d.world.befriend("u-alice", "u-dave");
        d.presence["u-dave"] = {{"user_id", "u-dave"}, {"status", "idle"}, {"last_seen_at", 2'000}};
    });
    const auto later = asked(h);
    h.backend().push_socket_text(R"({"type":"presence","payload":{"user_id":"u-bob"}})");
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        const auto* dave = friend_of(s, "u-dave");
        return dave && dave->presence == "idle" && s.servers.presence_asked.empty();
    }));
    EXPECT_EQ(asked_since(h, later, "/friends"), 1);
    EXPECT_EQ(asked_since(h, later, "/presence/u-dave"), 1);
    EXPECT_EQ(asked_since(h, later, "/presence/u-carol"), 0);
    EXPECT_EQ(h.read([](const q::AppState& s) { return friend_of(s, "u-bob")->presence; }), "online");

    // A notice that names nobody, in the same burst, has the list read whole: Carol's new status,
    // told by no look-up, comes with it.
    h.backend().with_data([](fx::BackendData& d) { d.presence["u-carol"]["status"] = "idle"; });
    const auto last = asked(h);
    h.backend().push_socket_text(R"({"type":"presence","payload":{"user_id":"u-bob"}})");
    h.backend().push_socket_text(R"({"type":"presence"})");
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return friend_of(s, "u-carol")->presence == "idle"; }));
    EXPECT_EQ(asked_since(h, last, "/presence/u-carol"), 1);
}

// The friends list's period reads every friend's presence again, but a friend whom a notice named
// since the read before was looked up for it: the period's next read leaves them out, the one
// after looks them up again, and so does the first read after the socket went, which notices may
// have missed.
TEST(PresenceNotices, ThePeriodsReadLeavesOutAFriendWhomANoticeHadLookedUp) {
    auto options = alice_with_friends();
    options.timing.period = std::chrono::seconds(2);
    LoopHarness h(options);
    signed_in_with_lists(h);
    const auto looked_up = [&](const std::string& id) { return asked_since(h, {}, "/presence/" + id); };
    // Carol is named by no notice: each read that looks her up is a read of every presence. Each
    // step starts right after one is over, so none is under way when a notice comes.
    const auto next_read = [&] {
        const int carol = looked_up("u-carol");
        const bool read = h.wait_for([&](const q::AppState&) { return looked_up("u-carol") > carol; });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return read;
    };
    const auto bob_told = [&](const char* status) {
        h.backend().with_data([&](fx::BackendData& d) {
            d.presence["u-bob"] = {{"user_id", "u-bob"}, {"status", status}, {"last_seen_at", 2'000}};
        });
        h.backend().push_socket_text(R"({"type":"presence","payload":{"user_id":"u-bob"}})");
        return h.wait_for([&](const q::AppState& s) {
            return friend_of(s, "u-bob")->presence == status && s.servers.presence_asked.empty();
        });
    };
    ASSERT_TRUE(next_read());
    const int bob = looked_up("u-bob");
    ASSERT_TRUE(bob_told("online"));
    EXPECT_EQ(looked_up("u-bob"), bob + 1) << "the notice's own look-up";
    ASSERT_TRUE(next_read());
    EXPECT_EQ(looked_up("u-bob"), bob + 1) << "the period's read leaves Bob out";
    ASSERT_TRUE(next_read());
    EXPECT_EQ(looked_up("u-bob"), bob + 2) << "the one after looks him up";
    EXPECT_EQ(h.read([](const q::AppState& s) { return friend_of(s, "u-bob")->presence; }), "online");

    // The socket goes after a notice: the next read, the period's or the reconnection's, looks
    // Bob up all the same.
    ASSERT_TRUE(bob_told("idle"));
    const int told = looked_up("u-bob");
    h.backend().close_sockets();
    ASSERT_TRUE(next_read());
    EXPECT_GT(looked_up("u-bob"), told);
}

// A notice that names nobody reads the friends list again, and still no list presence leaves as
// it was.
TEST(PresenceNotices, ANoticeNamingNobodyReadsTheFriendsListAlone) {
    LoopHarness h(alice_with_friends());
    signed_in_with_lists(h);
    const auto before = asked(h);
    h.backend().with_data([](fx::BackendData& d) { d.presence["u-carol"]["status"] = "dnd"; });
    h.backend().push_socket_text(R"({"type":"presence"})");
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return friend_of(s, "u-carol")->presence == "dnd"; }));
    EXPECT_EQ(asked_since(h, before, "/friends"), 1);
    for (const char* list : presence_free_lists) EXPECT_EQ(asked_since(h, before, list), 0) << list;
}

// However many people the backend could suggest, it answers a page, and the client keeps at most
// a page of what any backend answers. Opening the friends page reads them again; staying on it
// does not.
TEST(PresenceNotices, SuggestionsKeepAPageAndAreReadWhenTheFriendsPageOpens) {
    LoopHarness h(alice_with_friends(120));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.friends.suggestions.empty(); }));
    EXPECT_EQ(h.read([](const q::AppState& s) { return s.friends.suggestions.size(); }), q::api::suggestions_kept);

    fx::Json many = fx::Json::array();
    for (int i = 0; i < 80; ++i) many.push_back({{"user", {{"id", "u-x" + std::to_string(i)}, {"username", "x"}}}});
    h.backend().answer("GET", "/friends/suggestions", fx::Reply::json({{"suggestions", many}}));
    const auto before = asked(h);
    h.post(q::SettingsMsg{msg::SetSidebarSection{q::SectionFriends}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return !s.friends.suggestions.empty() && s.friends.suggestions.front().user_id == "u-x0";
    }));
    EXPECT_EQ(h.read([](const q::AppState& s) { return s.friends.suggestions.size(); }), q::api::suggestions_kept);
    EXPECT_EQ(h.read([](const q::AppState& s) { return s.friends.suggestions.back().user_id; }),
              "u-x" + std::to_string(q::api::suggestions_kept - 1));
    EXPECT_EQ(asked_since(h, before, "/friends/suggestions"), 1);

    // The same page again, and a presence notice, read nothing more.
    h.post(q::SettingsMsg{msg::SetSidebarSection{q::SectionFriends}});
    h.backend().push_socket_text(R"({"type":"presence"})");
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return asked_since(h, before, "/friends") == 1; }));
    EXPECT_EQ(asked_since(h, before, "/friends/suggestions"), 1);
    // Back on the direct messages and to the friends page: read once more.
    h.post(q::SettingsMsg{msg::SetSidebarSection{q::SectionDirect}});
    h.post(q::SettingsMsg{msg::SetSidebarSection{q::SectionFriends}});
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return asked_since(h, before, "/friends/suggestions") == 2; }));
}
