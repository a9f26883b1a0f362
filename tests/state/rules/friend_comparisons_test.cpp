/*
 * Checks helpers that compare friend records: which incoming request is new, which friends count
 * as online at a given time, and which friends or admin users a search finds. Records are built by
 * hand with just the fields a case needs, and the time is passed in, so no clock is read here. The
 * search cases fix a split of work: the predicates fold the names, while the query must arrive
 * lower-cased.
 */
#include "records/admin_records.hpp"
#include "records/friend_records.hpp"
#include "records/request_records.hpp"
#include "records/rules/presence.hpp"
#include "state/rules/friend_comparisons.hpp"
#include "state/rules/search_predicates.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

using namespace quorvane::api;

TEST(FriendComparisons, FirstNewIncomingRequest) {
    auto req = [](const char* id) {
        IncomingFriendRequest r;
        r.request_id = id;
        return r;
    };
    // The answer is the earliest entry of the first list whose id the second lacks: r1 against
    // {r2}, r3 against {r1, r2}, nothing when no id is new.
    const std::vector<IncomingFriendRequest> r123{req("r1"), req("r2"), req("r3")}, r2{req("r2")};
    EXPECT_EQ(first_new_incoming_request(r123, r2)->request_id, "r1");
    EXPECT_EQ(first_new_incoming_request(r123, {})->request_id, "r1");
    EXPECT_FALSE(first_new_incoming_request(r123, r123));
    EXPECT_FALSE(first_new_incoming_request(r2, r123));
    EXPECT_FALSE(first_new_incoming_request({}, r123));
    const std::vector<IncomingFriendRequest> r1r2{req("r1"), req("r2")};
    EXPECT_EQ(first_new_incoming_request(r123, r1r2)->request_id, "r3");
}

TEST(FriendComparisons, OnlineFriendIds) {
    constexpr std::int64_t now = 1'767'000'000'000;
    // With last_seen_at left at 0 the age is far past the activity window, so such a friend can
    // count only by the presence word.
    auto friend_with = [](const char* id, const char* presence, std::int64_t last_seen_at = 0) {
        Friend f;
        f.user_id = id;
        f.presence = presence;
        f.last_seen_at = last_seen_at;
        return f;
    };
    EXPECT_TRUE(online_friend_ids(std::vector{friend_with("a", "offline"), friend_with("b", "Online")}, now).empty());
    const auto ids =
        online_friend_ids(std::vector{friend_with("a", "online"), friend_with("a", "dnd"), friend_with("b", "idle"),
                                      friend_with("c", "invisible")},
                          now);
    EXPECT_EQ(ids, (std::unordered_set<std::string>{"a", "b"}));
    // Without a presence word the last sign of life counts, as of the time given.
    const std::vector seen{friend_with("d", "", now - 1'000), friend_with("e", "", now - recent_activity_ms - 1)};
    // At now, d's age is 1'000 ms and e's is one past the window. Moving the time on by
    // recent_activity_ms puts d 1'000 ms past it as well.
    EXPECT_EQ(online_friend_ids(seen, now), (std::unordered_set<std::string>{"d"}));
    EXPECT_TRUE(online_friend_ids(seen, now + recent_activity_ms).empty());
}

TEST(SearchPredicates, Friends) {
    Friend f;
    f.nickname = "Bestie";
    f.display_name = "\xC3\x89LODIE";  // "ÉLODIE"
    f.username = "el99";
    struct Case {
        const char* query;
        bool match;
    } cases[] = {
        {"", true},
        {"best", true},                 // nickname
        {"\xC3\xA9lo", true},           // display name folded: "élo"
        {"99", true},                   // username
        {"Best", false},                // the query is not lower-cased here
        {"zz", false},
    };
    for (const auto& c : cases) EXPECT_EQ(friend_matches_search(c.query, f), c.match) << c.query;
    EXPECT_TRUE(friend_matches_search("", Friend{}));
    Friend no_nick;
    no_nick.display_name = "Ann";
    EXPECT_TRUE(friend_matches_search("ann", no_nick));
}

TEST(SearchPredicates, AdminUsers) {
    AdminUser u;
    u.user_id = "id42";
    u.username = "Zoe";
    u.display_name = "\xCE\x9F\xCE\xA3";  // "ΟΣ": a final sigma when lower-cased
    EXPECT_TRUE(admin_user_matches_search("", AdminUser{}));
    EXPECT_TRUE(admin_user_matches_search("zo", u));
    // Lower-casing letter by letter would end in the plain sigma, CF 83, and miss this query; the
    // word-final form is CF 82.
    EXPECT_TRUE(admin_user_matches_search("\xCE\xBF\xCF\x82", u));  // "ος"
    EXPECT_FALSE(admin_user_matches_search("id42", u));
    EXPECT_FALSE(admin_user_matches_search("ZO", u));
}
