#include "records/rules/presence.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace quorvane::api;

TEST(Presence, IsOnline) {
    const std::int64_t now = 1'700'000'000'000;
    struct Case {
        const char* presence;
        std::int64_t last_seen;
        bool online;
    } cases[] = {
        {"dnd", 0, true},
        {"idle", -5, true},
        {"online", 0, true},
        {"invisible", now - 10'000, true},
        {"offline", now - 90'000, false},
        {"offline", now - 89'999, true},
        {"Online", 0, false},
        {"Online", now - 1'000, true},
        {"", now + 60'000, true},
        {"offline", 0, false},
        {"offline", -1, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_online(c.presence, c.last_seen, now), c.online) << c.presence << c.last_seen;
}

TEST(Presence, ReadsAnyRecordWithPresenceAndLastSeen) {
    struct Row {
        std::string presence;
        std::int64_t last_seen_at;
    };
    EXPECT_TRUE(is_online(Row{"idle", 0}));
    EXPECT_FALSE(is_online(Row{"offline", 1}));  // 1 ms after the epoch is long ago
}

TEST(Presence, MemberPanelGroups) {
    const std::int64_t now = 1'700'000'000'000;
    auto member = [](const char* id, std::int64_t last_seen, bool bot = false) {
        Member m;
        m.user_id = id;
        m.last_seen_at = last_seen;
        m.is_bot = bot;
        return m;
    };
    const std::vector<Member> members = {member("recent", now - 89'999), member("gone", now - 90'000),
                                         member("never", 0),           member("ahead", now + 5'000),
                                         member("bot", now, true),     member("old bot", 0, true)};
    auto ids = [](const std::vector<Member>& ms) {
        std::vector<std::string> out;
        for (const auto& m : ms) out.push_back(m.user_id);
        return out;
    };
    EXPECT_EQ(ids(online_members(members, now)), (std::vector<std::string>{"recent", "ahead"}));
    EXPECT_EQ(ids(offline_members(members, now)), (std::vector<std::string>{"gone", "never"}));
}
