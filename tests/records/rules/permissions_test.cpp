/*
 * Checks how permission bits from REST records become the client's flags and how those flags are
 * worked out for a user. The bits are translated first, then a server's owner, default role and
 * member roles give the server-wide flags, and a channel's overwrites finally adjust those. The
 * two layouts place the same permission at different bits, so a mask must be translated before it
 * is combined with flags. Tables of small JSON details pin down the order of these steps and the
 * handling of ill-typed values.
 */
#include "records/rules/permissions.hpp"

#include <gtest/gtest.h>

#include "records/rest_values.hpp"

#include <string>
#include <vector>
#include <nlohmann/json.hpp>

using namespace quorvane::api;
using quorvane::testing::rest_json;
using quorvane::testing::rest_items;

// Checking both directions catches a pair swapped in one of them. The numbers differ between the
// layouts: REST bit 0x10, for sending messages, is flag 0x002.
TEST(PermissionBits, EachRestBitMapsToItsFlagAndBack) {
    struct Case {
        std::int64_t rest_bit;
        PermissionFlags flag;
    } cases[] = {
        {0x01, permission::manage_server}, {0x02, permission::manage_channels}, {0x04, permission::manage_roles},
        {0x08, permission::kick_members},  {0x10, permission::send_messages},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(permission_flags_from_rest_bits(c.rest_bit), c.flag) << c.rest_bit;
        EXPECT_EQ(rest_bits_from_permission_flags(c.flag), c.rest_bit) << c.flag;
    }
}

TEST(PermissionBits, ReadingRestValues) {
    struct Case {
        const char* value;
        PermissionFlags flags;
    } cases[] = {
        {"0", 0},
        {"31", 0x03E},
        {"32", 0},             // bits above 0x10 carry no meaning
        {"\"1\"", 0x020},      // numeric text
        {"\"abc\"", 0},        // text that is no number
        {"-1", 0x03E},         // two's complement: every low bit set
        {"1e30", 0x03E},       // saturates at the largest signed integer
        {"-1e30", 0},          // saturates at the smallest: no low bit set
        {"16.9", 0x002},       // truncated
        {"null", 0},
        {"true", 0},
        {"\"nan\"", 0},
    };
    // The value is first brought to a signed 64-bit integer, then its five low bits are mapped. So
    // 16.9 becomes 16 and gives 0x002, while 31 and -1 both have the five bits set and give 0x03E.
    for (const auto& c : cases) {
        EXPECT_EQ(permission_flags_from_rest(rest_json(c.value)), c.flags) << c.value;
        // A role gets the always granted flags on top, even when its permissions are null or
        // unreadable text.
        EXPECT_EQ(role_flags_from_rest(rest_json(c.value)), c.flags | permission::always_granted) << c.value;
    }
}

TEST(PermissionBits, FlagsWithoutRestBitAreDropped) {
    // Five of the nine flags have a REST bit, so the full set 0x1FF shrinks to 0x1F. Going to REST
    // bits and back therefore loses the other four, which include the three in 0x0C1.
    EXPECT_EQ(rest_bits_from_permission_flags(permission::all), 0x1F);
    EXPECT_EQ(rest_bits_from_permission_flags(0x0C1), 0);
    EXPECT_EQ(rest_bits_from_permission_flags(permission::post_announcements), 0);
    EXPECT_EQ(permission::all, 0x1FFu);
    EXPECT_EQ(permission_labels.front().label, "View channels");
    EXPECT_EQ(permission_labels.back().label, "Post announcements");
}

// The owner gets the full set whatever the roles say, but an empty user id never matches an empty
// or missing owner. Without a role at position 0 the base is 0x0C3, which includes sending; a
// default role with permissions 0 lowers that to 0x0C1. Roles held by the member can then add
// flags but not take them away.
TEST(ServerPermissions, Table) {
    struct Case {
        const char* name;
        const char* detail;
        const char* user_id;
        ServerPermissions expected;
    } cases[] = {
        {"owner without roles or membership", R"({"server":{"owner_id":"u1"}})", "u1", {0x1FF, true}},
        {"owner ignores a restrictive default role",
         R"({"server":{"owner_id":"u1"},"roles":[{"id":"r0","position":0,"permissions":0}]})", "u1", {0x1FF, true}},
        {"empty user id against a missing owner", R"({"server":{}})", "", {0x0C3, false}},
        {"empty user id against an empty owner", R"({"server":{"owner_id":""}})", "", {0x0C3, false}},
        {"numeric owner id never matches", R"({"server":{"owner_id":5}})", "5", {0x0C3, false}},
        {"no default role, no member roles", R"({"server":{"owner_id":"o"},"roles":[{"id":"r1","position":3,"permissions":31}],
           "members":[{"user_id":"u1"}]})",
         "u1", {0x0C3, false}},
        {"default role without permissions cannot send",
         R"({"server":{"owner_id":"o"},"roles":[{"id":"r0","position":0,"permissions":0}],"members":[{"user_id":"u1"}]})",
         "u1", {0x0C1, false}},
        {"default role position as text",
         R"({"roles":[{"id":"r0","position":"0","permissions":0}]})", "u1", {0x0C1, false}},
        {"default role position 0.4 truncates to 0",
         R"({"roles":[{"id":"r0","position":0.4,"permissions":0}]})", "u1", {0x0C1, false}},
        {"first of two default roles wins",
         R"({"roles":[{"id":"a","position":0,"permissions":0},{"id":"b","position":0,"permissions":16}]})", "u1",
         {0x0C1, false}},
        {"member role adds manage server",
         R"({"roles":[{"id":"r0","position":0,"permissions":0},{"id":"r1","position":2,"permissions":1}],
           "members":[{"user_id":"u1","role_ids":["r1"]}]})",
         "u1", {0x0E1, false}},
        {"member roles through roleIds and a nested user id",
         R"({"roles":[{"id":"r0","position":0,"permissions":16},{"id":"r1","position":2,"permissions":8}],
           "members":[{"user":{"id":"u1"},"roleIds":["r1","r1"]}]})",
         "u1", {0x0CB, false}},
        {"role id that names no role adds nothing",
         R"({"roles":[{"id":"r0","position":0,"permissions":16}],"members":[{"user_id":"u1","role_ids":["zz"]}]})",
         "u1", {0x0C3, false}},
        {"role with an empty id is never matched",
         R"({"roles":[{"id":"r0","position":0,"permissions":0},{"id":"","position":1,"permissions":31}],
           "members":[{"user_id":"u1","role_ids":[""]}]})",
         "u1", {0x0C1, false}},
        {"another member's roles do not count",
         R"({"roles":[{"id":"r0","position":0,"permissions":0},{"id":"r1","position":1,"permissions":31}],
           "members":[{"user_id":"u2","role_ids":["r1"]}]})",
         "u1", {0x0C1, false}},
        {"huge permissions saturate to every low bit",
         R"({"roles":[{"id":"r0","position":0,"permissions":1e30}]})", "u1", {0x0FF, false}},
        {"negative permissions keep their low bits",
         R"({"roles":[{"id":"r0","position":0,"permissions":-1}]})", "u1", {0x0FF, false}},
        {"out-of-range bits are ignored",
         R"({"roles":[{"id":"r0","position":0,"permissions":96}]})", "u1", {0x0C1, false}},
        {"roles that are not an array", R"({"roles":{"id":"r0","position":0,"permissions":0}})", "u1",
         {0x0C3, false}},
        {"detail that is not an object", R"([1,2])", "u1", {0x0C3, false}},
    };
    // The nested user id row shows the sum: the default role's 16 gives 0x002, r1's 8 gives 0x008,
    // and with the fixed 0x0C1 the result is 0x0CB. Flags are joined with OR, so listing r1 twice
    // changes nothing.
    for (const auto& c : cases) EXPECT_EQ(compute_server_permissions(rest_json(c.detail), c.user_id), c.expected) << c.name;
}

// Overwrites apply in three passes: the default role, then the member's roles together, then the
// member. Each pass removes its denied flags before adding its allowed ones, so allow wins within
// a pass and a later pass wins over an earlier one. The order of entries in the list does not
// matter, as the rows that name the member or r1 first show.
TEST(ChannelOverwrites, Table) {
    struct Case {
        const char* name;
        PermissionFlags server;
        std::vector<std::string> member_roles;
        const char* overwrites;
        PermissionFlags expected;
    } cases[] = {
        {"no overwrites", 0x0C3, {"r1"}, "[]", 0x0C3},
        {"default role denies send", 0x0C3, {}, R"([{"target_type":"role","target_id":"r0","deny":16}])", 0x0C1},
        {"member allows send back", 0x0C3, {},
         R"([{"target_type":"member","target_id":"u1","allow":16},{"target_type":"role","target_id":"r0","deny":16}])",
         0x0C3},
        {"member role allows what the default denies", 0x0C3, {"r1"},
         R"([{"target_type":"role","target_id":"r1","allow":16},{"target_type":"role","target_id":"r0","deny":16}])",
         0x0C3},
        {"member role denies what the default allows", 0x0C3, {"r1"},
         R"([{"target_type":"role","target_id":"r0","allow":1},{"target_type":"role","target_id":"r1","deny":1}])",
         0x0C3},
        // The default role's overwrite is counted in the first pass only; were it counted again
        // in the member-role pass, its allow would beat that pass's deny.
        {"default role id among member roles counts once", 0x0C3, {"r0", "r1"},
         R"([{"target_type":"role","target_id":"r0","allow":1},{"target_type":"role","target_id":"r1","deny":1}])",
         0x0C3},
        {"allow wins within one pass", 0x0C1, {},
         R"([{"target_type":"member","target_id":"u1","deny":16},{"target_type":"member","target_id":"u1","allow":16}])",
         0x0C3},
        {"member pass wins over role passes", 0x0C3, {"r1"},
         R"([{"target_type":"member","target_id":"u1","deny":16},{"target_type":"role","target_id":"r1","allow":16}])",
         0x0C1},
        {"capitalised target type matches nothing", 0x0C3, {"r1"},
         R"([{"target_type":"Role","target_id":"r0","deny":16},{"target_type":"Member","target_id":"u1","deny":16}])",
         0x0C3},
        {"unknown target type matches nothing", 0x0C3, {}, R"([{"target_type":"channel","target_id":"u1","deny":16}])",
         0x0C3},
        {"another member's overwrite", 0x0C3, {}, R"([{"target_type":"member","target_id":"u2","deny":16}])", 0x0C3},
        {"role the member lacks", 0x0C3, {"r1"}, R"([{"target_type":"role","target_id":"r2","deny":16}])", 0x0C3},
        {"fixed flags survive a deny of everything", 0x1FF, {},
         R"([{"target_type":"role","target_id":"r0","deny":-1}])", 0x1C1},
        {"numeric text allow, missing deny", 0x0C1, {}, R"([{"target_type":"member","target_id":"u1","allow":"17"}])",
         0x0E3},
        {"ill-typed deny counts as 0", 0x0C3, {}, R"([{"target_type":"member","target_id":"u1","deny":true}])", 0x0C3},
    };
    for (const auto& c : cases) {
        const auto ows = rest_items(c.overwrites);
        // Here "r0" is the default role and "u1" the member in each row. Denying -1 translates to
        // 0x03E, so 0x1FF drops to 0x1C1 and flags without a REST bit survive. The allow text "17"
        // is bits 0x10 and 0x01, or 0x022 as flags, which turns 0x0C1 into 0x0E3.
        EXPECT_EQ(apply_channel_overwrites(c.server, "r0", "u1", c.member_roles, ows), c.expected) << c.name;
    }
}

TEST(ChannelOverwrites, DefaultRoleIsTheFirstAtPositionZero) {
    const auto roles = rest_items(R"([{"id":"a","position":2},{"id":"b","position":"0"},{"id":"c","position":0}])");
    // The result is a pointer, null when no role sits at position 0, so the test must stop here
    // before it is dereferenced.
    ASSERT_NE(find_default_role(roles), nullptr);
    // Position "0" as text counts as 0, which makes "b" the first match ahead of "c".
    EXPECT_EQ((*find_default_role(roles))["id"], "b");
    EXPECT_EQ(find_default_role(rest_items(R"([{"id":"a","position":1}])")), nullptr);
}

// Reshaping also translates the masks, so the output holds client flags as doubles: allow 16
// becomes 2.0 and deny 2 becomes 4.0. Translating them a second time would give wrong permissions.
TEST(Overwrites, Reshape) {
    const auto out = reshape_overwrite(rest_json(R"({"id":"o1","target_type":"role","target_id":"r1","allow":16,"deny":2})"));
    EXPECT_EQ(out, BackendValue(BackendObject{{"overwriteId", "o1"},
                                              {"targetType", "role"},
                                              {"targetId", "r1"},
                                              {"allow", 2.0},
                                              {"deny", 4.0}}));
    // Missing members still get a key, with 0.0 for a mask and "" for text; the pointers from find
    // are dereferenced below on that condition.
    const auto text = reshape_overwrite(rest_json(R"({"allow":"1"})"));
    EXPECT_EQ(*text.find("allow"), BackendValue(32.0));
    EXPECT_EQ(*text.find("deny"), BackendValue(0.0));
    EXPECT_EQ(*text.find("targetType"), BackendValue(""));
}
