// The presence lookups: what they give back for every reply, and that they never fail.
#include <limits>

#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "net/client/presence_lookup.hpp"

namespace quorvane::testing {
namespace {

using api::RestValue;

class PresenceLookup : public BackendHarness {
protected:
    // Replaces whatever record the id had, so a test can reuse one id for case after case.
    void presence(const std::string& id, RestValue record) {
        backend.with_data([&](fixtures::BackendData& d) { d.presence[id] = std::move(record); });
    }
};

TEST_F(PresenceLookup, FetchPresenceGivesTheReplyOrNothing) {
    presence("u1", {{"status", "online"}, {"last_seen_at", 5}});
    presence("../u2", {{"status", "idle"}});
    EXPECT_EQ(run(client::fetch_presence(api, "u1")), (RestValue{{"status", "online"}, {"last_seen_at", 5}}));
    EXPECT_EQ(run(client::fetch_presence(api, "../u2")), (RestValue{{"status", "idle"}}));
    // An unknown user still costs a request, which is why the log below holds three.
    EXPECT_EQ(run(client::fetch_presence(api, "nobody")), std::nullopt);
    const auto log = backend.requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].target, "/presence/u1");
    // The slash in the id is escaped as %2F, so "../u2" stays one path segment and cannot climb
    // out of /presence/.
    EXPECT_EQ(log[1].target, "/presence/..%2Fu2");

    // Emptied so that the next check sees only what the empty id causes, which is no request at
    // all.
    backend.clear_requests();
    EXPECT_EQ(run(client::fetch_presence(api, "")), std::nullopt);
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(PresenceLookup, FetchLastSeenReadsTheTime) {
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    // Fractions are cut toward zero (-2.7 gives -2, where rounding down would give -3), and
    // numbers beyond 64 signed bits stop at the nearest limit, including the unsigned 2^64 - 1. A
    // string is not parsed even if it holds digits, and a reply that is no object gives 0.
    const std::vector<std::pair<RestValue, std::int64_t>> cases = {
        {{{"last_seen_at", 1700000000000}}, 1700000000000},
        {{{"last_seen_at", nullptr}, {"lastSeenAt", 5}}, 0},  // the first key is present
        {{{"lastSeenAt", 1700000000000.9}}, 1700000000000},
        {{{"last_seen_at", -2.7}}, -2},
        {{{"last_seen_at", 1e30}}, max},
        {{{"last_seen_at", -1e30}}, min},
        {{{"last_seen_at", 18446744073709551615u}}, max},
        {{{"last_seen_at", "5"}}, 0},
        {{{"status", "online"}}, 0},
        {RestValue{5}, 0},
    };
    for (const auto& [record, expected] : cases) {
        presence("u1", record);
        EXPECT_EQ(run(client::fetch_last_seen(api, "u1")), (client::LastSeen{"u1", expected})) << record.dump();
    }
}

TEST_F(PresenceLookup, FetchLastSeenGivesZeroOnFailure) {
    EXPECT_EQ(run(client::fetch_last_seen(api, "nobody")), (client::LastSeen{"nobody", 0}));  // 404
    // Counted after the 404 lookup, which did send a request, so an equal count afterwards shows
    // that the empty id was answered without one.
    const auto before = backend.requests().size();
    EXPECT_EQ(run(client::fetch_last_seen(api, "")), (client::LastSeen{"", 0}));
    EXPECT_EQ(backend.requests().size(), before);
}

}  // namespace
}  // namespace quorvane::testing
