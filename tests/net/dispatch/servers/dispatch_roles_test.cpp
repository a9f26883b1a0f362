// Role functions of the servers dispatcher over real HTTP, and the next position of a new item.
#include <limits>

#include <gtest/gtest.h>

#include "records/rules/highest_position.hpp"
#include "net/dispatch/servers_harness.hpp"

namespace quorvane::testing {
namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendValue;
using Strings = std::vector<std::string>;

using RoleFunctions = ServersHarness;

// Mod's expected value is 4 + 16 + 193 = 213: backend bits 2 and 4 become the flags 4 and 16, and
// 0xC1 is added to them.
TEST_F(RoleFunctions, ListRolesHighestFirst) {
    const auto outcome = call("roles:listRoles", {{"serverId", "srv-a"}});
    ASSERT_TRUE(outcome);
    Strings ids;
    for (const auto& role : *outcome->value.as_array()) ids.push_back(*role.find("roleId")->as_string());
    EXPECT_EQ(ids, (Strings{"r-mod", "r-helper", "r-every"}));
    // Backend bits 6 (manage channels, manage roles) as flags, with the always-granted ones.
    EXPECT_EQ(*outcome->value.as_array()->front().find("permissions"), BackendValue(double(0x4 | 0x10 | 0xC1)));
}

// Each creation reads the server first, because the new position is one above the highest role
// there. Alpha's Mod stands at 2, so Crew gets 3. The caller gives no colour or permissions: the
// colour differs between the two servers, and the permissions start as backend bit 16, which is
// send.
TEST_F(RoleFunctions, CreateRoleTakesTheNextPositionAndColour) {
    EXPECT_TRUE(call("roles:createRole", {{"serverId", "srv-a"}, {"name", "Crew"}}));
    EXPECT_EQ(body_of("POST", "/servers/srv-a/roles"),
              (fixtures::Json{{"name", "Crew"}, {"color", "#CCFF33"}, {"position", 3}, {"permissions", 16}}));

    const auto created = call("roles:createRole", {{"serverId", "srv-b"}});
    std::string id;
    with_state([&](auto& s) { id = s.roles.back()["id"]; });
    EXPECT_EQ(created, client::Outcome(ok(id)));
    EXPECT_EQ(body_of("POST", "/servers/srv-b/roles"),
              (fixtures::Json{{"name", ""}, {"color", "#33FF66"}, {"position", 1}, {"permissions", 16}}));
    // Nothing was cleared between the two calls, so this also shows that each one reads its own
    // server before it writes.
    EXPECT_EQ(sent(), (Strings{"GET /servers/srv-a", "POST /servers/srv-a/roles", "GET /servers/srv-b",
                               "POST /servers/srv-b/roles"}));
}

// A field of the wrong type counts as not given. Without any usable field there is no request, yet
// the call succeeds. An empty name is a usable text and is sent. Permissions are translated, so 36
// is 4 + 32 and becomes 2 + 1 = 3.
TEST_F(RoleFunctions, UpdateRoleSendsOnlyWhatIsGiven) {
    client::set_session_token(*api, bob_token);  // Alpha's owner: the backend lets him change it
    struct Case {
        BackendObject args;
        fixtures::Json body;  // null: nothing sent
    };
    const std::vector<Case> cases = {
        {{}, nullptr},
        {{{"permissions", "2"}, {"name", std::int64_t{1}}}, nullptr},
        {{{"permissions", std::int64_t{2}}}, {{"permissions", 16}}},
        {{{"permissions", 36.0}, {"name", ""}, {"color", "#123456"}},
         {{"permissions", 3}, {"name", ""}, {"color", "#123456"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        backend.clear_requests();
        BackendObject args = c.args;
        args["roleId"] = "r-mod";
        EXPECT_EQ(call("roles:updateRole", args), ok());
        if (c.body.is_null()) {
            EXPECT_TRUE(sent().empty());
        } else {
            EXPECT_EQ(sent(), Strings{"PATCH /roles/r-mod"});
            EXPECT_EQ(body_of("PATCH", "/roles/r-mod"), c.body);
        }
    }
    backend.clear_requests();
    EXPECT_EQ(call("roles:deleteRole", {{"roleId", "r-mod"}}), ok());
    EXPECT_EQ(sent(), Strings{"DELETE /roles/r-mod"});
}

// The PUT carries the whole new list of role ids, so the current one must be read first. A role
// the member lacks is appended at the end.
TEST_F(RoleFunctions, ToggleRoleAddsOrRemovesTheFirstOccurrence) {
    client::set_session_token(*api, bob_token);  // Alpha's owner: the backend lets him change it
    const std::string target = "/servers/srv-a/members/u-alice/roles";
    EXPECT_EQ(call("roles:toggleRole", {{"serverId", "srv-a"}, {"userId", "u-alice"}, {"roleId", "r-mod"}}), ok());
    EXPECT_EQ(body_of("PUT", target), (fixtures::Json{{"roleIds", {"r-helper", "r-mod"}}}));

    // With r-mod stored twice, only the first one goes and the later one stays: mod, helper, mod
    // becomes helper, mod.
    with_state([](auto& s) { s.members[1]["role_ids"] = {"r-mod", "r-helper", "r-mod"}; });
    EXPECT_EQ(call("roles:toggleRole", {{"serverId", "srv-a"}, {"userId", "u-alice"}, {"roleId", "r-mod"}}), ok());
    EXPECT_EQ(body_of("PUT", target), (fixtures::Json{{"roleIds", {"r-helper", "r-mod"}}}));

    // A user who is not in the server's member list is refused after the read, before any PUT.
    backend.clear_requests();
    EXPECT_EQ(call("roles:toggleRole", {{"serverId", "srv-a"}, {"userId", "u-zed"}, {"roleId", "r-mod"}}),
              client::Outcome(refused("That user isn't a member of this server")));
    EXPECT_EQ(sent(), Strings{"GET /servers/srv-a"});
}

// --- Moves. "up" goes towards higher positions; ties write list places counted from 1.

TEST_F(RoleFunctions, MoveRoleSwapsWithTheNeighbour) {
    client::set_session_token(*api, bob_token);  // Alpha's owner: the backend lets him change it
    struct Case {
        std::string role;
        std::string direction;
        Strings patches;
        client::Outcome outcome;
    };
    const client::Outcome null = ok();
    // As with channels, only the exact "up" moves up, so "Up" moves Mod down. Helper cannot go
    // down, since the everyone role below it takes no part in moves and cannot be moved itself.
    const std::vector<Case> cases = {
        {"r-mod", "up", {}, null},
        {"r-helper", "down", {}, null},
        {"r-helper", "up", {"/roles/r-helper 2", "/roles/r-mod 1"}, null},
        {"r-mod", "Up", {"/roles/r-mod 1", "/roles/r-helper 2"}, null},
        {"r-every", "up", {}, refused("The everyone role stays at the bottom")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role + " " + c.direction);
        // Reseeding undoes the swap of the case before. Otherwise Mod would already stand below
        // Helper when its own move is tested.
        seed();
        backend.clear_requests();
        EXPECT_EQ(call("roles:moveRole", {{"roleId", c.role}, {"direction", c.direction}}), c.outcome);
        const auto requests = backend.requests();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[1].target, "/servers/srv-a");
        Strings patches;
        for (std::size_t i = 2; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].method, "PATCH");
            patches.push_back(requests[i].target + " " + fixtures::Json::parse(requests[i].body)["position"].dump());
        }
        EXPECT_EQ(patches, c.patches);
    }
}

TEST_F(RoleFunctions, MoveRoleAmongEqualPositionsWritesPlacesFromOne) {
    client::set_session_token(*api, bob_token);  // Alpha's owner: the backend lets him change it
    // Counted from 1 the list is Helper 1, Mod 2. Moving Helper up writes 2 for it and 1 for Mod,
    // which separates two roles that an exchange of equal positions would leave as they were.
    with_state([](auto& s) { s.roles[1]["position"] = 1; });  // Mod and Helper both at 1; Helper sorts first
    EXPECT_EQ(call("roles:moveRole", {{"roleId", "r-helper"}, {"direction", "up"}}), ok());
    EXPECT_EQ(body_of("PATCH", "/roles/r-helper"), (fixtures::Json{{"position", 2}}));
    EXPECT_EQ(body_of("PATCH", "/roles/r-mod"), (fixtures::Json{{"position", 1}}));
}

// A role id does not name its server either. Every server is searched before the role is declared
// missing, and no PATCH follows.
TEST_F(RoleFunctions, MoveRoleOfNoServer) {
    EXPECT_EQ(call("roles:moveRole", {{"roleId", "r-ghost"}, {"direction", "up"}}),
              client::Outcome(refused("Role not found")));
    EXPECT_EQ(sent(), (Strings{"GET /servers", "GET /servers/srv-a", "GET /servers/srv-b"}));
}

// The second PATCH must not follow a refused first one, or Mod would take Helper's position while
// Helper kept it. The refusal is handed on with its status.
TEST_F(RoleFunctions, MoveRoleStopsAfterAFailedFirstPatch) {
    backend.answer("PATCH", "/roles/r-helper", fixtures::Reply::json({{"error", "no"}}, 403));
    EXPECT_EQ(call("roles:moveRole", {{"roleId", "r-helper"}, {"direction", "up"}}),
              refused_with(403, "no"));
    const auto all = sent();
    EXPECT_EQ(all.back(), "PATCH /roles/r-helper");
}

// Alice is an ordinary member of Alpha, with send, kick and the granted set, 2 + 8 + 193 = 203. As
// owner of Beta she gets all flags, whatever her roles say.
TEST_F(RoleFunctions, MyPermissions) {
    const BackendObject member{{"permissions", 203.0}, {"isOwner", false}};
    EXPECT_EQ(call("roles:myPermissions", {{"serverId", "srv-a"}}), ok(member));
    EXPECT_EQ(sent(), (Strings{"GET /users/me", "GET /servers/srv-a"}));
    const BackendObject owner{{"permissions", 511.0}, {"isOwner", true}};
    EXPECT_EQ(call("roles:myPermissions", {{"serverId", "srv-b"}}), ok(owner));
}

TEST_F(RoleFunctions, MyPermissionsFindTheOwnEntryAmongThousandsOfMembers) {
    // Only the first entry of the caller counts, wherever it stands in the list, as when the
    // detail is read whole; the list given twice counts by its last.
    Json members = Json::array({"not a member"});
    // The list opens with an entry that is no object, which has to be skipped, and goes on with
    // 3000 other members who hold a stronger role than Alice's Helper.
    for (int i = 0; i < 3000; ++i) members.push_back({{"user_id", "m" + std::to_string(i)}, {"role_ids", {"r-mod"}}});
    // The first of these two entries must win. Helper leads to 203, whereas Mod in the second
    // would add its channel and role flags and lose kick.
    members.push_back({{"user_id", "u-alice"}, {"role_ids", {"r-helper"}}});
    members.push_back({{"user_id", "u-alice"}, {"role_ids", {"r-mod"}}});
    Json roles;
    with_state([&](auto& st) { roles = st.roles; });
    // The detail is put together as text because a Json object cannot hold the key "members"
    // twice. The earlier list gives Alice the Mod role and must have no effect.
    const std::string detail = "{\"members\":[{\"user_id\":\"u-alice\",\"role_ids\":[\"r-mod\"]}],\"members\":" +
                               members.dump() + ",\"roles\":" + roles.dump() +
                               ",\"server\":{\"id\":\"srv-a\",\"owner_id\":\"u-bob\"}}";
    backend.answer("GET", "/servers/{}", fixtures::Reply::text(200, detail, "application/json"));
    const BackendObject member{{"permissions", 203.0}, {"isOwner", false}};
    EXPECT_EQ(call("roles:myPermissions", {{"serverId", "srv-a"}}), ok(member));
    // This detail has no channel list at all, which is answered as an empty list and not as a
    // failure.
    const auto channels = call("servers:listChannels", {{"serverId", "srv-a"}});
    ASSERT_TRUE(channels);
    EXPECT_TRUE(channels->value.as_array()->empty());
}

// --- The next position of a new role or category.

TEST(HighestPosition, ReadsEveryKindOfPosition) {
    using Json = nlohmann::json;
    // highest is empty only for an empty list. A list whose positions cannot be read has the
    // highest position 0 instead.
    struct Case {
        Json items;
        std::optional<std::int64_t> highest;
        std::int64_t next;
    };
    const auto max = std::numeric_limits<std::int64_t>::max();
    // Numeric texts count, so "7" beats 3 and 2.9. Whatever cannot be read counts as 0, including
    // " 4" with its leading space, and so "x" beats -2. A lone -5 stays negative and gives -4.
    // 1e300 is held at the largest integer, and the next position stays there instead of
    // overflowing.
    const std::vector<Case> cases = {
        {Json::array(), std::nullopt, 1},
        {Json::array({{{"position", 3}}, {{"position", "7"}}, {{"position", 2.9}}}), 7, 8},
        {Json::array({Json::object(), "not an object"}), 0, 1},
        {Json::array({{{"position", "x"}}, {{"position", -2}}}), 0, 1},
        {Json::array({{{"position", -5}}}), -5, -4},
        {Json::array({{{"position", "NaN"}}, {{"position", "-inf"}}}), 0, 1},
        {Json::array({{{"position", 1e300}}}), max, max},
        {Json::array({{{"position", " 4"}}}), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items.dump());
        // Both functions take the array inside the Json value. get_ref throws if an entry of the
        // table were anything but an array.
        const auto& items = c.items.get_ref<const Json::array_t&>();
        EXPECT_EQ(api::highest_position(items), c.highest);
        EXPECT_EQ(api::next_position(items), c.next);
    }
}

}  // namespace
}  // namespace quorvane::testing
