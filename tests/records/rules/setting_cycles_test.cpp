/*
 * Checks small rules on plain values: which setting follows the current one, which users count as
 * staff, and how a user reference is read from payloads of differing shape.
 */
#include "records/rules/setting_cycles.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/value/user_ref.hpp"

using namespace quorvane::api;

// A value outside the cycle, such as "Online" or "friends", leads to the first setting, so an
// unknown state cannot get stuck.
TEST(SettingCycles, PresenceAndRequestPrivacyStepAndFallBack) {
    const std::pair<const char*, const char*> presence[] = {
        {"online", "idle"}, {"idle", "dnd"}, {"dnd", "invisible"}, {"invisible", "online"}, {"Online", "online"}, {"", "online"}};
    for (auto [from, to] : presence) EXPECT_EQ(next_presence_status(from), to) << from;
    const std::pair<const char*, const char*> privacy[] = {
        {"everyone", "mutual_servers"}, {"mutual_servers", "nobody"}, {"nobody", "everyone"}, {"friends", "everyone"}};
    for (auto [from, to] : privacy) EXPECT_EQ(next_request_privacy(from), to) << from;
}

TEST(SettingCycles, StaffAreModeratorsAdminsAndOwners) {
    std::vector<AdminUser> users(5);
    users[0].role = "moderator";
    users[1].role = "admin";
    users[2].role = "owner";
    users[3].role = "Admin";
    users[4].role = "user";
    // Role names are matched by exact case, so "Admin" does not count.
    EXPECT_EQ(count_staff_users(users), 3u);
}

// The first id key present decides, even if unusable: "user" as text yields no reference despite a
// valid userId. Without a name, the id serves as one.
TEST(UserRef, ReadFromLooselyShapedPayloads) {
    struct Case {
        RestValue value;
        std::optional<UserRef> ref;
    };
    const Case cases[] = {
        {{{"user", {{"id", "u1"}}}}, UserRef{"u1", "u1"}},
        {{{"userId", "u2"}, {"displayName", "Bo"}}, UserRef{"u2", "Bo"}},
        {{{"user", "u3"}, {"userId", "u4"}}, std::nullopt},  // "user" wins and is no object
        {{{"id", 7}}, std::nullopt},
        {{{"user_id", "u5"}, {"userId", "u6"}, {"username", "e"}, {"name", "f"}}, UserRef{"u5", "e"}},
        {RestValue("u7"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_user_ref(c.value), c.ref) << c.value.dump();
}
