// The loopback backend's server detail (GET "/servers/{id}") over real HTTP: its text is the one
// a value of the whole detail dumps to, and it follows a renamed user, a role given and members
// who left or were kicked.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/dispatch/servers_harness.hpp"

namespace quorvane::testing {
namespace {

using fixtures::Json;

std::string text_of(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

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
    Json members = belonging_to(s.members, id);
    for (auto& member : members) {
        const auto user = world.users.find(text_of(member, "user_id"));
        if (user == world.users.end()) continue;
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

class ServerDetail : public ServersHarness {
protected:
    std::string served(const std::string& id) {
        auto text = run(client::send_rest_text(api, client::Method::Get, "/servers/" + id));
        EXPECT_TRUE(text) << (text ? "" : text.error().text);
        return text ? *text : std::string();
    }

    std::string expected(const std::string& id) {
        std::string out;
        backend.with_data([&](fixtures::BackendData& d) { out = detail_as_a_value(d.world, id); });
        return out;
    }

    Json member_of(const std::string& detail, const std::string& user_id) {
        const Json parsed = Json::parse(detail);
        for (const auto& m : parsed["members"])
            if (text_of(m, "user_id") == user_id) return m;
        return nullptr;
    }

    void expect_served_as_a_value(const std::string& id) {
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
            d.world.users.erase("u-dan");
            if (!c.user.is_null()) d.world.users[c.member.value("user_id", "")] = c.user;
            auto& store = d.world.server_store;
            seed(store);
            store.members.push_back(c.member);
        });
        expect_served_as_a_value("srv-a");
        expect_served_as_a_value("srv-b");
    }
}

TEST_F(ServerDetail, ServerWithoutListsIsServedEmpty) {
    with_state([](fixtures::ServersState& s) {
        s.servers.push_back({{"id", "srv-c"}, {"name", "Empty \"one\""}, {"owner_id", "u-alice"}});
        s.members.push_back({{"server_id", "srv-c"}, {"user_id", "u-alice"}});
    });
    const std::string text = served("srv-c");
    EXPECT_EQ(text, expected("srv-c"));
    const Json detail = Json::parse(text);
    for (const char* list : {"channels", "categories", "roles"}) EXPECT_EQ(detail[list], Json::array()) << list;
}

TEST_F(ServerDetail, FollowsRenamesRolesAndLeaves) {
    sign_in_as("u-carol", "carol-token");
    const auto as = [&](const std::string& token) { client::set_session_token(*api, token); };
    const auto expect_ok = [](const auto& reply) { EXPECT_TRUE(reply) << (reply ? "" : reply.error()); };
    expect_served_as_a_value("srv-a");

    as(alice_token);
    expect_ok(request(client::Method::Patch, "/users/me", api::RestValue::parse(R"({"display_name":"Alice B."})")));
    expect_served_as_a_value("srv-a");
    EXPECT_EQ(member_of(served("srv-a"), "u-alice")["display_name"], "Alice B.");
    EXPECT_EQ(member_of(served("srv-b"), "u-alice")["display_name"], "Alice B.");

    as(bob_token);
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
    const std::string after = served("srv-a");
    EXPECT_EQ(after, expected("srv-a"));
    EXPECT_EQ(member_of(after, "u-carol"), nullptr);
    EXPECT_EQ(member_of(after, "u-bot"), nullptr);
    std::vector<std::string> left;
    const Json parsed = Json::parse(after);
    for (const auto& m : parsed["members"]) left.push_back(text_of(m, "user_id"));
    EXPECT_EQ(left, (std::vector<std::string>{"u-bob", "u-alice"}));
}

}  // namespace
}  // namespace quorvane::testing
