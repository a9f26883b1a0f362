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
