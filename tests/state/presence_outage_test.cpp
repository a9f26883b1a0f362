// Presence through an outage of the backend: the real loop, runtime and tasks of a third member
// against the loopback backend, stopped while the member column is open and started again.
// Look-ups that find no backend tell nothing, so the column shows what the backend said last,
// however long the outage lasts, and no step after the return shows a member who never left as
// gone.
#include <algorithm>
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "every_route.hpp"
#include "loop_harness.hpp"
#include "rt/subscriptions/live_query.hpp"
#include "state/update/member_presence.hpp"
#include "two_friends.hpp"
#include "util/time_text.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;
using namespace std::chrono_literals;

namespace {

using Json = fx::Json;

constexpr const char* others[] = {"u-bob", "u-carol"};

// Ann, Bob and Carol in one server. Bob's presence is the backend's "online"; Carol's only a
// sign of life a moment ago. `looked` counts the presence look-ups' answers that reach the loop.
LoopHarness::Options three_members(std::shared_ptr<std::atomic<int>> looked, q::subscriptions::LiveTiming timing) {
    LoopHarness::Options o;
    o.timing = timing;
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_every_route(b);
        b.with_data([](fx::BackendData& d) {
            const std::int64_t now = q::util::now_millis();
            d.world.add_user("u-ann", "ann", "", {{"email", "ann@example.org"}, {"email_verified", true}});
            d.world.passwords["u-ann"] = "pw-ann";
            d.world.add_user("u-bob", "bob");
            d.world.add_user("u-carol", "carol");
            d.presence["u-bob"] = {{"user_id", "u-bob"}, {"status", "online"}, {"last_seen_at", now}};
            d.presence["u-carol"] = {{"user_id", "u-carol"}, {"last_seen_at", now}};
            auto& store = d.world.server_store;
            store.servers.push_back({{"id", "srv-three"}, {"name", "Three"}, {"owner_id", "u-ann"}, {"invite_code", "inv-three"}});
            for (const char* id : {"u-ann", "u-bob", "u-carol"})
                store.members.push_back({{"server_id", "srv-three"}, {"user_id", id}, {"role_ids", Json::array()}});
        });
    };
    o.on_message = [looked](const q::StateMsg& m) {
        const auto* result = std::get_if<q::ResultMsg>(&m);
        if (result && std::holds_alternative<msg::MemberPresenceLooked>(*result)) ++*looked;
    };
    return o;
}

// Whether the column shows `id` online `later` from now, as the window judges it.
bool shown_online(const q::AppState& s, std::string_view id, std::chrono::milliseconds later = 0ms) {
    const std::int64_t at = q::api::presence_time(s.connection.link_lost, s.connection.link_lost_at_ms,
                                                  q::util::now_millis() + later.count());
    return q::seen_online(q::update::member_seen(s.servers, id), at);
}

bool others_online(const q::AppState& s, std::chrono::milliseconds later = 0ms) {
    return std::ranges::all_of(others, [&](const char* id) { return shown_online(s, id, later); });
}

// Ann signed in, the server open with both others in view and shown online.
void column_open(LoopHarness& h) {
    q::testing::two_friends::sign_in(h, "ann");
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.servers.servers.empty(); }));
    h.post(q::ServersMsg{msg::SelectServer{"srv-three"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.members.size() == 3; }));
    h.post(q::ServersMsg{msg::MembersInView{{"u-ann", "u-bob", "u-carol"}}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.servers.presence_asked.empty() && others_online(s);
    }));
}

// The backend stopped until `look_ups` more look-ups have come back without it, then the column
// read a minute on; then the backend back, and every step until a look-up was answered again.
void outage_keeps_the_column(LoopHarness& h, const std::atomic<int>& looked, int look_ups,
                             std::chrono::milliseconds limit) {
    column_open(h);
    h.backend().go_away();
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.link_lost; }, limit));
    const int before = looked.load();
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return looked.load() >= before + look_ups; }, limit));
    h.read([](const q::AppState& s) {
        for (const char* id : others) {
            EXPECT_TRUE(shown_online(s, id)) << id;
            EXPECT_TRUE(shown_online(s, id, 60s)) << id << ", a minute on";
        }
        return 0;
    });

    h.backend().come_back();
    const int away = looked.load();
    bool always_online = true;
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        always_online = always_online && others_online(s);
        return !s.connection.link_lost && looked.load() > away && s.servers.presence_asked.empty();
    }, limit));
    EXPECT_TRUE(always_online);
    EXPECT_TRUE(h.read([](const q::AppState& s) { return others_online(s); }));
}

}  // namespace

// The column asks again every few hundred milliseconds: several look-ups fail during the outage.
TEST(PresenceOutage, FailedLookUpsLeaveTheColumnAsTheBackendLastSaidIt) {
    auto looked = std::make_shared<std::atomic<int>>(0);
    q::subscriptions::LiveTiming timing;
    timing.period = 300ms;
    timing.presence_refresh = 200ms;
    LoopHarness h(three_members(looked, timing));
    outage_keeps_the_column(h, *looked, 3, 20s);
}

// The same on the periods the program ships with: the column's watch asks again after its
// period, during the outage.
TEST(PresenceOutage, FailedLookUpsLeaveTheColumnOnTheShippedPeriods) {
    auto looked = std::make_shared<std::atomic<int>>(0);
    LoopHarness h(three_members(looked, q::subscriptions::shipped_timing));
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(q::subscriptions::shipped_timing.period + 20s);
    outage_keeps_the_column(h, *looked, 1, limit);
}
