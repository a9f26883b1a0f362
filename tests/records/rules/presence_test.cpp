#include "records/rules/presence.hpp"

#include <gtest/gtest.h>

#include <limits>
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
        // Someone else's invisible is offline, however recently they were seen.
        {"invisible", now - 10'000, false},
        {"invisible", now + 60'000, false},
        // The backend says "offline" once the user's last socket has gone: that stands, however
        // recently they were seen.
        {"offline", now - 90'000, false},
        {"offline", now - 89'999, false},
        {"offline", now - 10'000, false},
        {"offline", now + 60'000, false},
        {"offline", 0, false},
        {"offline", -1, false},
        // "Online" is no presence the backend uses: the last-seen time decides.
        {"Online", 0, false},
        {"Online", now - 1'000, true},
        // No presence given: the last-seen time decides.
        {"", now - 10'000, true},
        {"", now - 89'999, true},
        {"", now - 90'000, false},
        {"", now + 60'000, true},
        {"", 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_online(c.presence, c.last_seen, now), c.online) << c.presence << c.last_seen;
}

TEST(Presence, ReadsAnyRecordWithPresenceAndLastSeen) {
    struct Row {
        std::string presence;
        std::int64_t last_seen_at;
    };
    const std::int64_t now = 1'700'000'000'000;
    EXPECT_TRUE(is_online(Row{"idle", 0}, now));
    EXPECT_FALSE(is_online(Row{"", 1}, now));  // 1 ms after the epoch is long ago
    EXPECT_TRUE(is_online(Row{"", now - 1'000}, now));
    EXPECT_FALSE(is_online(Row{"offline", std::numeric_limits<std::int64_t>::max()}, now));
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
