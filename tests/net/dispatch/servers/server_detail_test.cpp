// The loopback backend's server detail (GET "/servers/{id}") over real HTTP: its text is the one
// a value of the whole detail dumps to, and it follows a renamed user, a role given and members
// who left or were kicked. The text it keeps between changes, and writes ahead while nothing
// changes, is the one it would write afresh after every kind of change.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/dispatch/servers_harness.hpp"

namespace quorvane::testing {
namespace {

using fixtures::Json;

// A missing key and a value that is no string both give an empty text, so an entry whose "user_id"
// is 42 is looked up as "" and compared without throwing.
std::string text_of(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Copies the matching items in stored order. The result starts as an array, so a server with no
// matching items gets [] in the dump rather than null.
Json belonging_to(const Json& list, const std::string& id) {
    Json out = Json::array();
    for (const auto& item : list)
        if (text_of(item, "server_id") == id) out.push_back(item);
    return out;
}

// The detail built as one value and dumped, as the backend once answered it: every member copied,
// the user's names put over the member's own.
std::string detail_as_a_value(const fixtures::World& world, const std::string& id) {
    const auto& s = world.server_store;
    Json server;
    for (const auto& x : s.servers)
        if (text_of(x, "id") == id) server = x;
    // These are copies, so the names written over them below leave the store as it was and a later
    // comparison starts from the stored entries again.
    Json members = belonging_to(s.members, id);
    for (auto& member : members) {
        // A member whose user is unknown keeps the names stored in its own entry.
        const auto user = world.users.find(text_of(member, "user_id"));
        if (user == world.users.end()) continue;
        // Each name is replaced only when the user has that key: an entry with display_name "Kept"
        // and a user with only username "dan" ends up with both. A key that is present but null
        // counts as present, so null replaces the stored name. The check must also come before the
        // read, since the world is const here and a missing key can't be added by operator[].
        for (const char* key : {"username", "display_name"})
            if (user->second.contains(key)) member[key] = user->second[key];
    }
    return Json{{"server", server},
                {"channels", belonging_to(s.channels, id)},
                {"categories", belonging_to(s.categories, id)},
                {"roles", belonging_to(s.roles, id)},
                {"members", members}}
        .dump();
}

// Compares two roads to the same detail: the text fetched over HTTP and the dump built from the
// backend's data in the test. The count of details written then tells whether a request was
// answered from a kept text or made the backend write a new one.
class ServerDetail : public ServersHarness {
protected:
    std::string served(const std::string& id) {
        // A failed request is recorded as a test failure and gives an empty text, so the caller
        // carries on to its own comparison.
        auto text = run(client::send_rest_text(api, client::Method::Get, "/servers/" + id));
        EXPECT_TRUE(text) << (text ? "" : text.error().text);
        return text ? *text : std::string();
    }

    // Read without counting a change, so that what the backend keeps stays.
    std::string expected(const std::string& id) {
        std::string out;
        backend.read_data([&](const fixtures::BackendData& d) { out = detail_as_a_value(d.world, id); });
        return out;
    }

    //! How many details the backend has written whole.
    std::uint64_t written() {
        // Tests read this before and after a group of requests: an equal count means that all of
        // them were answered from kept texts.
        std::uint64_t n = 0;
        backend.read_data([&](const fixtures::BackendData& d) { n = d.world.server_store.kept_details.written; });
        return n;
    }

    //! Waits until the backend has written every server's detail ahead for the data as it stands
    //! (it begins once nothing has changed for a while); false when it never does.
    bool written_ahead() {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < give_up) {
            // Starts over on each poll, and one read_data call checks all servers, so their texts
            // are held against the same change count.
            bool ready = true;
            backend.read_data([&](const fixtures::BackendData& d) {
                const auto& s = d.world.server_store;
                ready = !s.kept_details.writing;
                for (const auto& server : s.servers) {
                    const auto kept = s.kept_details.texts.find(text_of(server, "id"));
                    // A kept text counts only if it was written at the current change count; one
                    // left from before the last change keeps the wait going. The end check comes
                    // first because the iterator may not be read otherwise.
                    ready = ready && kept != s.kept_details.texts.end() && kept->second.changes == d.changes;
                }
            });
            if (ready) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Lets the loops over both ids pass over a deleted server, whose request would fail in
    // served().
    bool server_exists(const std::string& id) {
        bool found = false;
        backend.read_data([&](const fixtures::BackendData& d) {
            for (const auto& server : d.world.server_store.servers) found = found || text_of(server, "id") == id;
        });
        return found;
    }

    // Returns a copy of the entry, which outlives the parsed detail, or a null value when the user
    // is not in the list. A text that is not JSON makes the parse throw.
    Json member_of(const std::string& detail, const std::string& user_id) {
        const Json parsed = Json::parse(detail);
        for (const auto& m : parsed["members"])
            if (text_of(m, "user_id") == user_id) return m;
        return nullptr;
    }

    void expect_served_as_a_value(const std::string& id) {
        // The two texts are taken one after the other, so the comparison holds only while nothing
        // changes the data between them.
        const std::string text = served(id);
        EXPECT_EQ(text, expected(id));
    }
};

TEST_F(ServerDetail, TextIsTheDumpOfTheDetailAsAValue) {
    struct Case {
        const char* name;
        Json member;      // the stored entry, of "srv-a"
        Json user;        // the world's user of the entry's "user_id"; null: no such user
    };
    // Most cases add a fifth entry to Alpha's four. In the first, the stored "old" and "Old" must
    // be served as "dan" and "Dan"; the last two check that an entry for Beta, or for no server,
    // does not show up in Alpha.
    const std::vector<Case> cases = {
        {"stale names under the user's own",
         {{"server_id", "srv-a"}, {"user_id", "u-dan"}, {"username", "old"}, {"display_name", "Old"}},
         {{"username", "dan"}, {"display_name", "Dan"}}},
        {"names the entry lacks put in key order",
         {{"server_id", "srv-a"}, {"user_id", "u-dan"}, {"avatar_color", "#123"}, {"role_ids", Json::array()}, {"zeta", 1}},
         {{"username", "dan"}, {"display_name", "Dan"}}},
        {"only the names the user has",
         {{"server_id", "srv-a"}, {"user_id", "u-dan"}, {"display_name", "Kept"}}, {{"username", "dan"}}},
        {"a user's null name is written as null", {{"server_id", "srv-a"}, {"user_id", "u-dan"}},
         {{"display_name", nullptr}}},
        {"no such user: the entry as stored",
         {{"server_id", "srv-a"}, {"user_id", "u-ghost"}, {"display_name", "Ghost"}}, nullptr},
        {"a user id that is no text", {{"server_id", "srv-a"}, {"user_id", 42}, {"display_name", "N"}}, nullptr},
        {"texts that need escapes",
         {{"server_id", "srv-a"}, {"user_id", "u-dan"}, {"note", "tab\there \"quoted\" back\\slash\x01\x1f\x7f"}},
         {{"display_name", "line\nbreak / slash \b\f\r"}}},
        {"quotes and backslashes alone",
         {{"server_id", "srv-a"}, {"user_id", "u-dan"}, {"note", "say \"hi\""}, {"path\\key", "C:\\dir\\"}},
         {{"username", "\"dan\""}}},
        {"UTF-8 as it is",
         {{"server_id", "srv-a"}, {"user_id", "u-dan"}, {"status_message", "caf\xc3\xa9 \xf0\x9f\x8e\xb6"}},
         {{"display_name", "Zo\xc3\xab \xe2\x82\xac"}}},
        {"numbers, flags, nulls and nested values",
         {{"server_id", "srv-a"},
          {"user_id", "u-dan"},
          {"joined_at", 1700000000123},
          {"score", 0.1},
          {"negative", -7},
          {"big", 18446744073709551615ull},
          {"is_bot", true},
          {"nickname", nullptr},
          {"role_ids", {"r-mod", "r-helper"}},
          {"extra", {{"b", Json::array({1, "two", Json::object()})}, {"a", Json::object()}}}},
         nullptr},
        {"an entry of another server stays out", {{"server_id", "srv-b"}, {"user_id", "u-dan"}},
         {{"display_name", "Dan"}}},
        {"an entry without a server stays out", {{"user_id", "u-dan"}}, {{"display_name", "Dan"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.with_data([&](fixtures::BackendData& d) {
            // Seeding replaces the server lists but not the users. Without this, a case that wants
            // no such user would find the one an earlier case left, and would quietly test
            // something else.
            d.world.users.erase("u-dan");
            // The null check also guards the lookup: value() with a text default throws on the
            // entry whose "user_id" is a number, and that case has a null user.
            if (!c.user.is_null()) d.world.users[c.member.value("user_id", "")] = c.user;
            auto& store = d.world.server_store;
            // This overload works on the store already in hand; the one without arguments would
            // start a second with_data call inside this one.
            seed(store);
            store.members.push_back(c.member);
        });
        expect_served_as_a_value("srv-a");
        // Beta is compared too, because the entry that must stay out of Alpha has to turn up
        // there.
        expect_served_as_a_value("srv-b");
    }
}

TEST_F(ServerDetail, ServerWithoutListsIsServedEmpty) {
    with_state([](fixtures::ServersState& s) {
        // The quotes in the name check that the server's own object is escaped as well, not only
        // its members.
        s.servers.push_back({{"id", "srv-c"}, {"name", "Empty \"one\""}, {"owner_id", "u-alice"}});
        s.members.push_back({{"server_id", "srv-c"}, {"user_id", "u-alice"}});
    });
    const std::string text = served("srv-c");
    EXPECT_EQ(text, expected("srv-c"));
    const Json detail = Json::parse(text);
    // Comparing with an empty array rules out null, which a client could read differently from a
    // list without entries.
    for (const char* list : {"channels", "categories", "roles"}) EXPECT_EQ(detail[list], Json::array()) << list;
}

TEST_F(ServerDetail, FollowsRenamesRolesAndLeaves) {
    // The harness signs in only bob and alice, and carol needs her own session to leave further
    // down.
    sign_in_as("u-carol", "carol-token");
    // The token stays on the shared client until the next switch, so each request below runs as
    // whoever was named last.
    const auto as = [&](const std::string& token) { client::set_session_token(*api, token); };
    const auto expect_ok = [](const auto& reply) { EXPECT_TRUE(reply) << (reply ? "" : reply.error()); };
    expect_served_as_a_value("srv-a");

    as(alice_token);
    expect_ok(request(client::Method::Patch, "/users/me", api::RestValue::parse(R"({"display_name":"Alice B."})")));
    expect_served_as_a_value("srv-a");
    EXPECT_EQ(member_of(served("srv-a"), "u-alice")["display_name"], "Alice B.");
    // The rename was made once, on the user, yet it must show in Beta too, since both details take
    // the names from the user and not from the member entries.
    EXPECT_EQ(member_of(served("srv-b"), "u-alice")["display_name"], "Alice B.");

    as(bob_token);
    // The list sent replaces the member's roles as a whole: Helper stays only because it is sent
    // along, and the empty list below takes both roles away.
    expect_ok(request(client::Method::Put, "/servers/srv-a/members/u-alice/roles",
                      api::RestValue::parse(R"({"roleIds":["r-mod","r-helper"]})")));
    expect_served_as_a_value("srv-a");
    EXPECT_EQ(member_of(served("srv-a"), "u-alice")["role_ids"], Json({"r-mod", "r-helper"}));
    expect_ok(request(client::Method::Put, "/servers/srv-a/members/u-alice/roles",
                      api::RestValue::parse(R"({"roleIds":[]})")));
    EXPECT_EQ(member_of(served("srv-a"), "u-alice")["role_ids"], Json::array());

    as("carol-token");
    expect_ok(request(client::Method::Post, "/servers/srv-a/leave"));
    as(bob_token);
    expect_ok(request(client::Method::Delete, "/servers/srv-a/members/u-bot"));
    // One text is fetched after both departures and used for all the checks that follow.
    const std::string after = served("srv-a");
    EXPECT_EQ(after, expected("srv-a"));
    EXPECT_EQ(member_of(after, "u-carol"), nullptr);
    EXPECT_EQ(member_of(after, "u-bot"), nullptr);
    std::vector<std::string> left;
    const Json parsed = Json::parse(after);
    for (const auto& m : parsed["members"]) left.push_back(text_of(m, "user_id"));
    // The seeded order is bob, alice, the bot, carol; taking out the last two must leave the
    // others in their places.
    EXPECT_EQ(left, (std::vector<std::string>{"u-bob", "u-alice"}));
}

// The cases share one backend and are not seeded again, so each change lands on the data the
// earlier ones left. Each round checks the detail three times: kept before the change, fresh right
// after it, and written ahead once the data rests.
TEST_F(ServerDetail, KeptTextIsTheFreshOneAfterEveryChange) {
    sign_in_as("u-carol", "carol-token");
    sign_in_as("u-dan", "dan-token");
    const auto as = [&](const std::string& token) { client::set_session_token(*api, token); };
    const auto send = [&](const std::string& token, client::Method method, std::string path, const char* body = nullptr) {
        // Leaves the sender's token on the client, which is why the loop switches back to alice
        // after each change.
        as(token);
        const auto reply = body ? request(method, std::move(path), api::RestValue::parse(body)) : request(method, std::move(path));
        EXPECT_TRUE(reply) << (reply ? "" : reply.error());
    };
    using client::Method;
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* gone = "";  // a server the change deleted
    };
    const std::vector<Case> cases = {
        {"a rename", [&] { send(alice_token, Method::Patch, "/users/me", R"({"display_name":"Alice B."})"); }},
        {"a role given", [&] {
             send(bob_token, Method::Put, "/servers/srv-a/members/u-alice/roles", R"({"roleIds":["r-mod"]})");
         }},
        {"a member joining", [&] { send("dan-token", Method::Post, "/servers/join", R"({"inviteCode":"inv-a"})"); }},
        {"a member leaving", [&] { send("carol-token", Method::Post, "/servers/srv-a/leave"); }},
        {"a member kicked", [&] { send(bob_token, Method::Delete, "/servers/srv-a/members/u-bot"); }},
        {"the server renamed", [&] { send(bob_token, Method::Patch, "/servers/srv-a", R"({"name":"Alpha Two"})"); }},
        {"a channel made", [&] {
             send(bob_token, Method::Post, "/servers/srv-a/channels", R"({"name":"new","channelType":"text"})");
         }},
        {"a role renamed", [&] { send(bob_token, Method::Patch, "/roles/r-mod", R"({"name":"Moderator"})"); }},
        {"a user renamed through with_data", [&] {
             // Changes the data without any request, so the kept text has to go stale through
             // with_data itself and not through a route.
             backend.with_data([](fixtures::BackendData& d) { d.world.users["u-bob"]["display_name"] = "Robert"; });
         }},
        {"a member entry changed in place through with_data", [&] {
             backend.with_data([](fixtures::BackendData& d) {
                 // Alice has an entry in each server, so both details change.
                 for (auto& m : d.world.server_store.members)
                     if (text_of(m, "user_id") == "u-alice") m["nickname"] = "Al";
             });
         }},
        {"the other server deleted", [&] { send(alice_token, Method::Delete, "/servers/srv-b"); }, "srv-b"},
    };
    const std::vector<std::string> ids = {"srv-a", "srv-b"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the count is read: a detail still being written ahead would raise it
        // between the two readings and fail the comparison.
        ASSERT_TRUE(written_ahead());
        // Asked for again and again while nothing changes, the detail is written by nobody.
        as(alice_token);  // a member of both servers throughout
        const auto before = written();
        std::map<std::string, std::string> kept;
        for (const auto& id : ids) {
            if (!server_exists(id)) continue;
            kept[id] = served(id);
            EXPECT_EQ(kept[id], expected(id)) << id;
            // The second request must repeat the first byte for byte.
            EXPECT_EQ(served(id), kept[id]) << id;
        }
        EXPECT_EQ(written(), before);

        c.change();
        as(alice_token);
        // Deleting Beta leaves Alpha's text as it was, so only the cases that delete nothing
        // expect a difference.
        if (*c.gone == '\0') {
            EXPECT_NE(served("srv-a"), kept["srv-a"]) << "the change shows";
        }
        for (const auto& id : ids) {
            if (id == c.gone) {
                // Asks directly because served() would record the expected refusal as a failure.
                const auto text = run(client::send_rest_text(api, client::Method::Get, "/servers/" + id));
                ASSERT_FALSE(text);
                EXPECT_EQ(text.error().status, 404u);
                continue;
            }
            if (server_exists(id)) {
                EXPECT_EQ(served(id), expected(id)) << id;
            }
        }
        // And so is the text written ahead once the data stands still again (the requests above
        // kept what they wrote: a change that changes nothing drops it).
        backend.with_data([](fixtures::BackendData&) {});
        ASSERT_TRUE(written_ahead());
        const auto ahead = written();
        for (const auto& id : ids) {
            if (server_exists(id)) {
                EXPECT_EQ(served(id), expected(id)) << id;
            }
        }
        // Equal counts show that the texts just compared were the ones written ahead, not new ones
        // made for these requests.
        EXPECT_EQ(written(), ahead);
    }
}

TEST_F(ServerDetail, DetailWrittenAheadInPiecesIsTheDump) {
    // Two servers' members interleaved, more than one piece of the work ahead holds, with users
    // renamed since they joined.
    backend.with_data([](fixtures::BackendData& d) {
        for (int i = 0; i < 2'500; ++i) {
            // Counting from 10,000 gives ids "u-10000" to "u-12499". Every third member, beginning
            // with the first, goes to Beta and the rest to Alpha.
            const std::string id = "u-" + std::to_string(10'000 + i);
            d.world.add_user(id, "user" + std::to_string(i), {}, {{"display_name", "User " + std::to_string(i)}});
            d.world.server_store.members.push_back({{"server_id", i % 3 ? "srv-a" : "srv-b"},
                                                    {"user_id", id},
                                                    {"display_name", "Old " + std::to_string(i)},
                                                    {"role_ids", i % 7 ? Json::array() : Json({"r-mod"})}});
        }
    });
    client::set_session_token(*api, alice_token);  // a member of both
    // The rename at the end of the first round is what the second one reads. "u-12000" is i =
    // 2000, and 2000 % 3 is 2, so the renamed member is in Alpha.
    for (const char* round : {"as seeded", "after a rename"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(written_ahead());
        const auto ahead = written();
        // Four seeded members and 1,666 more in Alpha; Alice and 834 more in Beta.
        for (const auto& [id, members] : {std::pair{"srv-a", 1'670u}, std::pair{"srv-b", 835u}}) {
            // The stored names are all "Old ..." and the users' are "User ...", so a piece that
            // skipped the users' names would differ from the expected dump.
            const std::string text = served(id);
            EXPECT_EQ(text, expected(id)) << id;
            EXPECT_EQ(Json::parse(text)["members"].size(), members) << id;
        }
        EXPECT_EQ(written(), ahead);
        // A member far into the list renamed: written ahead again whole.
        backend.with_data([](fixtures::BackendData& d) { d.world.users["u-12000"]["display_name"] = "Renamed"; });
    }
}

}  // namespace
}  // namespace quorvane::testing
