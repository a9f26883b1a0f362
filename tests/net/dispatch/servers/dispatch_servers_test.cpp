// The server functions of the servers dispatcher, the own-id cache and the failure table, over
// real HTTP against the loopback backend.
#include <chrono>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "net/client/presence_lookup.hpp"
#include "net/dispatch/rows_harness.hpp"
#include "net/dispatch/servers/dispatch_servers.hpp"
#include "net/dispatch/servers_harness.hpp"

namespace quorvane::testing {
namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendValue;

using ServerFunctions = ServersHarness;

// The seeded servers are swapped first, so the expected order can only come from sorting by name
// and not from the order of the backend's reply.
TEST_F(ServerFunctions, ListMyServersSortsByNameAndMarksTheOwnersServer) {
    with_state([](auto& s) { std::swap(s.servers[0], s.servers[1]); });
    const auto outcome = call("servers:listMyServers");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(ids_of(outcome, "serverId"), (std::vector<std::string>{"srv-a", "srv-b"}));
    const auto& alpha = *outcome->value.as_array()->at(0).as_object();
    const auto& beta = *outcome->value.as_array()->at(1).as_object();
    EXPECT_EQ(alpha.at("isOwner"), BackendValue(false));
    EXPECT_EQ(alpha.at("inviteCode"), BackendValue(""));  // only owners see the code
    EXPECT_EQ(alpha.at("iconUrl"), BackendValue(backend.base_url() + "/files/icon-a"));
    EXPECT_EQ(beta.at("isOwner"), BackendValue(true));
    EXPECT_EQ(beta.at("inviteCode"), BackendValue("inv-b"));
    // The list does not say which servers are the caller's, so the own id is fetched as well, once
    // for all rows.
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET /servers", "GET /users/me"}));
}

// The own user id is remembered together with the token it was fetched with. Reusing it after a
// change of account would make the new user appear to own the former user's servers.
TEST_F(ServerFunctions, OwnUserIdIsAskedOncePerTokenAndNeverReusedForAnother) {
    // isOwner is used as a window on the own id: it is true for Alpha only when the dispatcher
    // takes the caller for Bob.
    auto owner_of_alpha = [&] {
        const auto outcome = call("roles:myPermissions", {{"serverId", "srv-a"}});
        return outcome->value.as_object()->at("isOwner");
    };
    EXPECT_EQ(owner_of_alpha(), BackendValue(false));
    EXPECT_EQ(owner_of_alpha(), BackendValue(false));
    auto me_requests = [&] {
        const auto all = sent();
        return std::count(all.begin(), all.end(), "GET /users/me");
    };
    // Two calls with the same token lead to one request for the own id.
    EXPECT_EQ(me_requests(), 1);

    client::set_session_token(*api, bob_token);
    // The switch to Bob shows in the answer and in the count, which goes from 1 to 2.
    EXPECT_EQ(owner_of_alpha(), BackendValue(true));
    EXPECT_EQ(me_requests(), 2);

    // Another token whose /users/me is refused: nothing is cached, and nobody owns anything.
    sign_in_as("u-bob", "bob-second-token");
    client::set_session_token(*api, "bob-second-token");
    // A refused lookup does not fail the call; the caller simply counts as nobody's owner. Since a
    // failure is not remembered, both calls below ask again and the count goes from 2 to 4.
    backend.answer("GET", "/users/me", fixtures::Reply::json({{"error", "Unauthorized"}}, 401));
    EXPECT_EQ(owner_of_alpha(), BackendValue(false));
    EXPECT_EQ(owner_of_alpha(), BackendValue(false));
    EXPECT_EQ(me_requests(), 4);
}

// An id at the top level of the reply wins over the one inside "user". The two differ here so that
// the test can tell which was read.
TEST_F(ServerFunctions, OwnUserIdReadsTheBareReplyToo) {
    backend.answer("GET", "/users/me", fixtures::Reply::json({{"id", "u-bob"}, {"user", {{"id", "u-alice"}}}}));
    const auto id = run(dispatch_servers::fetch_my_user_id(api));
    EXPECT_EQ(id, "u-bob");
}

// One row is one function that sends a single request. An answer left as {} stands for a call that
// succeeds with null.
struct WriteCase {
    std::string function;
    BackendObject args;
    std::string method;
    std::string target;
    fixtures::Json body;  // null: no body
    api::BackendValue answer;
    std::string token = "alice-token";  // who asks: one the backend lets make the change
};

// The cases run in order on one backend state that is not reseeded, so a row may rely on the ones
// before it. Carol is unmuted before she leaves, and Beta is deleted only after its transfer and
// its new invite code. The transfer goes to Alice herself, so she can still make those later
// changes.
TEST_F(ServerFunctions, WritesSendTheirRequestAndAnswer) {
    const std::string files = backend.base_url() + "/files/";
    // Alpha's owner changes Alpha; the platform's admin sets custom addresses; alice (Helper:
    // kick) moderates Alpha and owns Beta; carol leaves.
    const std::string bob = bob_token, root = "root-token", carol = "carol-token";
    sign_in_as("u-root", root);
    backend.with_data([](fixtures::BackendData& data) { data.world.make_staff("u-root", "admin"); });
    sign_in_as("u-carol", carol);
    // The sign-ins above serve only to make the tokens known. Each case chooses its own token in
    // the loop.
    client::set_session_token(*api, alice_token);
    // For the icon, iconStorageId wins over storageId whenever it is present, even when empty, and
    // the answer is then "" instead of a file address. Only a real true pauses invites, so "yes"
    // sends false. A welcome channel of nothing but blanks becomes null, while other texts, like
    // the slug, are sent with their spaces.
    const std::vector<WriteCase> cases = {
        {"servers:renameServer", {{"serverId", "srv-a"}, {"name", "A2"}}, "PATCH", "/servers/srv-a", {{"name", "A2"}}, {}, bob},
        {"servers:kickMember", {{"serverId", "srv-a"}, {"userId", "u-bot"}}, "DELETE", "/servers/srv-a/members/u-bot",
         nullptr, {}},
        {"servers:unmuteMember", {{"serverId", "srv-a"}, {"userId", "u-carol"}}, "DELETE",
         "/servers/srv-a/members/u-carol/mute", nullptr, {}},
        {"servers:leaveServer", {{"serverId", "srv-a"}}, "POST", "/servers/srv-a/leave", nullptr, {}, carol},
        {"servers:setServerIcon", {{"serverId", "srv-a"}, {"iconStorageId", "k1"}, {"storageId", "k2"}}, "PATCH",
         "/servers/srv-a", {{"icon_storage_key", "k1"}}, files + "k1", bob},
        {"servers:setServerIcon", {{"serverId", "srv-a"}, {"storageId", "k2"}}, "PATCH", "/servers/srv-a",
         {{"icon_storage_key", "k2"}}, files + "k2", bob},
        {"servers:setServerIcon", {{"serverId", "srv-a"}, {"iconStorageId", ""}, {"storageId", "k2"}}, "PATCH",
         "/servers/srv-a", {{"icon_storage_key", ""}}, "", bob},
        {"servers:removeServerIcon", {{"serverId", "srv-a"}}, "PATCH", "/servers/srv-a", {{"icon_storage_key", nullptr}}, {}, bob},
        {"servers:setCustomSlug", {{"serverId", "srv-a"}, {"slug", " My Slug "}}, "PATCH", "/servers/srv-a",
         {{"custom_slug", " My Slug "}}, {}, root},
        {"servers:clearCustomSlug", {{"serverId", "srv-a"}}, "PATCH", "/servers/srv-a", {{"custom_slug", nullptr}}, {}, root},
        {"servers:setInvitesPaused", {{"serverId", "srv-a"}, {"paused", true}}, "PATCH", "/servers/srv-a",
         {{"invites_paused", true}}, {}, bob},
        {"servers:setInvitesPaused", {{"serverId", "srv-a"}, {"paused", "yes"}}, "PATCH", "/servers/srv-a",
         {{"invites_paused", false}}, {}, bob},
        {"servers:setWelcomeChannel", {{"serverId", "srv-a"}, {"channelId", " \t "}}, "PATCH", "/servers/srv-a",
         {{"welcome_channel_id", nullptr}}, {}, bob},
        {"servers:setWelcomeChannel", {{"serverId", "srv-a"}, {"channelId", " c-general "}}, "PATCH", "/servers/srv-a",
         {{"welcome_channel_id", " c-general "}}, {}, bob},
        {"servers:setServerDescription", {{"serverId", "srv-a"}}, "PATCH", "/servers/srv-a", {{"description", ""}}, {}, bob},
        {"servers:transferOwnership", {{"serverId", "srv-b"}, {"newOwnerId", "u-alice"}}, "POST",
         "/servers/srv-b/transfer", {{"userId", "u-alice"}}, {}},
        {"servers:regenerateInviteCode", {{"serverId", "srv-b"}}, "POST", "/servers/srv-b/invite/regenerate", nullptr,
         "inv-1000"},
        {"servers:createServer", {{"name", "Gamma"}}, "POST", "/servers", {{"name", "Gamma"}}, "srv-1001"},
        {"servers:joinByInviteCode", {{"inviteCode", "inv-a"}}, "POST", "/servers/join", {{"inviteCode", "inv-a"}},
         "srv-a"},
        {"servers:deleteServer", {{"serverId", "srv-b"}}, "DELETE", "/servers/srv-b", nullptr, {}},
        // Ids are one path segment each, whatever they hold.
        {"servers:deleteServer", {{"serverId", "../users/me"}}, "DELETE", "/servers/..%2Fusers%2Fme", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function + " " + c.target);
        backend.clear_requests();
        client::set_session_token(*api, c.token);
        const auto outcome = call(c.function, c.args);
        ASSERT_TRUE(outcome) << outcome.error();
        // The slashes in the id are escaped as %2F, so the text stays one segment and the backend
        // looks for a server of that name. Unescaped, the path could lead to /users/me. This is
        // the one row that ends in a refusal.
        if (c.target == "/servers/..%2Fusers%2Fme") {
            EXPECT_EQ(*outcome, refused("Server not found"));
        } else {
            EXPECT_EQ(*outcome, ok(c.answer));
        }
        // Comparing the whole list also proves that no function reads anything before it writes.
        ASSERT_EQ(sent(), std::vector<std::string>{c.method + " " + c.target});
        EXPECT_EQ(body_of(c.method, c.target), c.body);
    }
}

// A successful reply without an id is still a success, answered with the empty text. For joining,
// the id is also found under "server_id".
TEST_F(ServerFunctions, CreatingAnswersTheEmptyIdWhenTheReplyNamesNone) {
    backend.answer("POST", "/servers", fixtures::Reply::json({{"ok", true}}));
    EXPECT_EQ(call("servers:createServer", {{"name", "X"}}), ok(""));
    backend.answer("POST", "/servers/join", fixtures::Reply::json({{"server_id", "srv-z"}}));
    EXPECT_EQ(call("servers:joinByInviteCode", {{"inviteCode", "x"}}), ok("srv-z"));
}

// Here a missing value does count as a failure, unlike the missing id of a new server: the reply
// has "code", which is not a field the function reads the invite code from.
TEST_F(ServerFunctions, RegenerateWithoutCodeIsRefusedAlthoughTheRequestSucceeded) {
    backend.answer("POST", "/servers/{}/invite/regenerate", fixtures::Reply::json({{"code", "x"}}));
    EXPECT_EQ(call("servers:regenerateInviteCode", {{"serverId", "srv-b"}}),
              refused("Server did not return a new invite code"));
}

// Anything below one hour, missing or not a number becomes one hour. Above that, the milliseconds
// keep the fraction and the hours do not: 1.5 is sent as 5,400,000 ms and 1 hour.
TEST_F(ServerFunctions, MuteMemberSendsAtLeastOneHour) {
    struct Case {
        // Empty means the argument is left out altogether, which is a different input from a text
        // that cannot be used.
        std::optional<BackendValue> hours;
        std::int64_t whole_hours;
        std::int64_t duration_ms;
    };
    const std::vector<Case> cases = {
        {BackendValue(0.25), 1, 3'600'000}, {BackendValue(1.5), 1, 5'400'000}, {std::nullopt, 1, 3'600'000},
        {BackendValue(std::int64_t{3}), 3, 10'800'000}, {BackendValue("5"), 1, 3'600'000},  // texts are not read
        {BackendValue(-2.0), 1, 3'600'000},
    };
    const std::string target = "/servers/srv-a/members/u-carol/mute";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration_ms);
        // The empty reason is passed on purpose, since the body must then have no reason at all.
        BackendObject args{{"serverId", "srv-a"}, {"userId", "u-carol"}, {"reason", ""}};
        if (c.hours) args["durationHours"] = *c.hours;
        // The expiry depends on the clock, so the time is taken before and after the call. The
        // expiry less the duration is the moment the function read the clock, and it must lie
        // between the two.
        const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        EXPECT_EQ(call("servers:muteMember", args), ok());
        const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        const auto body = body_of("POST", target);
        EXPECT_EQ(body["permanent"], false);
        EXPECT_EQ(body["duration_hours"], c.whole_hours);
        EXPECT_EQ(body["duration_ms"], c.duration_ms);
        // The duration and the expiry each go out under two names, which have to agree.
        EXPECT_EQ(body["durationMs"], c.duration_ms);
        EXPECT_FALSE(body.contains("reason"));
        const std::int64_t expiry = body["expires_at"];
        EXPECT_EQ(body["mute_expires_at"], expiry);
        EXPECT_GE(expiry - c.duration_ms, before);
        EXPECT_LE(expiry - c.duration_ms, after);
    }
    EXPECT_EQ(call("servers:muteMember", {{"serverId", "srv-a"}, {"userId", "u-carol"}, {"reason", "spam"}}), ok());
    EXPECT_EQ(body_of("POST", target)["reason"], "spam");
}

// A missing id and an empty one are treated alike, and the check comes before any request. An
// empty id would otherwise leave a gap in the path.
TEST_F(ServerFunctions, MuteMemberWithoutServerOrUserSendsNothing) {
    for (const auto& args : {BackendObject{{"userId", "u-carol"}}, BackendObject{{"serverId", "srv-a"}, {"userId", ""}}}) {
        EXPECT_EQ(call("servers:muteMember", args), refused("Server and user required"));
    }
    EXPECT_TRUE(sent().empty());
}

// The answer is put together from two replies. The member, role and message counts come from the
// statistics, where the text "3" is read as a number. The channel counts, the creation time and
// the oldest member come from the detail.
TEST_F(ServerFunctions, ServerStatsCountsFromTheDetail) {
    with_state([](auto& s) { s.stats["srv-a"] = {{"member_count", 40}, {"roles", "3"}, {"messageCount", 1234}}; });
    const auto outcome = call("servers:serverStats", {{"serverId", "srv-a"}});
    ASSERT_TRUE(outcome);
    const BackendObject expected{{"memberCount", 40.0},       {"textChannels", 5.0},
                                 {"voiceChannels", 2.0},      {"roleCount", 3.0},
                                 {"messageCount", 1234.0},    {"messagesCapped", false},
                                 {"createdAt", 1690000000000.0}, {"oldestMemberName", "Botty"},
                                 {"oldestMemberJoinedAt", 50.0}};
    EXPECT_EQ(outcome->value, BackendValue(expected));
    // The order matters for the fallback: the statistics come first and are required, the detail
    // only adds to them.
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET /servers/srv-a/stats", "GET /servers/srv-a"}));
}

// A failing detail does not fail the call. All 7 channels of the statistics then count as text
// channels, and what only the detail knows becomes 0 or "". The member count is accepted under the
// name "members" too.
TEST_F(ServerFunctions, ServerStatsWithoutTheDetailFallsBackToTheStatistics) {
    with_state([](auto& s) { s.stats["srv-a"] = {{"members", 4}, {"channels", 7}}; });
    backend.answer("GET", "/servers/{}", fixtures::Reply::json({{"error", "down"}}, 503));
    const auto outcome = call("servers:serverStats", {{"serverId", "srv-a"}});
    ASSERT_TRUE(outcome);
    const auto& o = *outcome->value.as_object();
    EXPECT_EQ(o.at("textChannels"), BackendValue(7.0));
    EXPECT_EQ(o.at("voiceChannels"), BackendValue(0.0));
    EXPECT_EQ(o.at("createdAt"), BackendValue(0.0));
    EXPECT_EQ(o.at("oldestMemberName"), BackendValue(""));
    EXPECT_EQ(o.at("memberCount"), BackendValue(4.0));
}

TEST_F(ServerFunctions, ListMembersOrdersOwnersHumansBotsAndReadsLastSeen) {
    // Only Alice gets a presence entry of her own, so her time and Carol's 0 below show both
    // outcomes of a lookup side by side.
    backend.with_data([](fixtures::BackendData& d) { d.presence["u-alice"] = {{"last_seen_at", 1700000000123}}; });
    const auto outcome = call("servers:listMembers", {{"serverId", "srv-a"}});
    ASSERT_TRUE(outcome);
    // The owner leads, although he is not first by name, and the bot comes after all humans.
    EXPECT_EQ(ids_of(outcome, "userId"), (std::vector<std::string>{"u-bob", "u-carol", "u-alice", "u-bot"}));
    const auto& alice = *outcome->value.as_array()->at(2).as_object();
    EXPECT_EQ(alice.at("lastSeenAt"), BackendValue(1700000000123.0));
    EXPECT_EQ(alice.at("roles").as_array()->size(), 1u);
    const auto& carol = *outcome->value.as_array()->at(1).as_object();
    EXPECT_EQ(carol.at("lastSeenAt"), BackendValue(0.0));  // her lookup was refused
    auto all = sent();
    EXPECT_EQ(all.front(), "GET /servers/srv-a");
    // The lookups run side by side and may arrive in any order. Only the detail has a fixed place,
    // because it supplies the ids to look up, so everything behind it is sorted before the
    // comparison.
    std::sort(all.begin() + 1, all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"GET /servers/srv-a", "GET /presence/u-alice", "GET /presence/u-bob",
                                             "GET /presence/u-bot", "GET /presence/u-carol"}));
}

// With one lookup for each member, a large server could flood the backend. The test checks both
// that every member is looked up and that only a limited number of lookups run at once.
TEST_F(ServerFunctions, ListMembersOfALargeServerKeepsAFewLookupsInFlight) {
    constexpr int count = 30;
    with_state([](auto& s) {
        for (int i = 0; i < count; ++i)
            s.members.push_back({{"server_id", "srv-b"}, {"user_id", "m" + std::to_string(i)}, {"joined_at", i}});
    });
    // Every member gets a different time, 1000 + i, so a reply assigned to the wrong member would
    // show.
    backend.with_data([](fixtures::BackendData& d) {
        for (int i = 0; i < count; ++i) d.presence["m" + std::to_string(i)] = {{"last_seen_at", 1000 + i}};
    });
    const auto outcome = call("servers:listMembers", {{"serverId", "srv-b"}});
    ASSERT_TRUE(outcome);
    // Keyed by user id, so the check does not depend on the order of the list. A member missing
    // from it reads as a default value and fails the comparison.
    std::map<std::string, BackendValue> seen;
    for (const auto& m : *outcome->value.as_array())
        seen[*m.as_object()->at("userId").as_string()] = m.as_object()->at("lastSeenAt");
    for (int i = 0; i < count; ++i) EXPECT_EQ(seen["m" + std::to_string(i)], BackendValue(1000.0 + i)) << i;

    // A set, because a connection that is used again for a later lookup must count once.
    std::set<std::uint64_t> connections;
    std::size_t lookups = 0;
    for (const auto& r : backend.requests())
        if (r.target.starts_with("/presence/")) {
            ++lookups;
            connections.insert(r.connection);
        }
    EXPECT_EQ(lookups, static_cast<std::size_t>(count) + 1);  // and Alice, the server's first member
    // Each connection carries one request at a time, so the connections opened bound what was in flight.
    EXPECT_LE(connections.size(), client::presence_lookups_in_flight);
}

// The detail has no member list at all. This is an empty answer and not an error, and the presence
// lookups are skipped entirely.
TEST_F(ServerFunctions, ListMembersOfAServerWithoutMembersAsksNoPresence) {
    backend.answer("GET", "/servers/{}", fixtures::Reply::json({{"server", {{"id", "srv-x"}}}}));
    EXPECT_EQ(call("servers:listMembers", {{"serverId", "srv-x"}}), ok(BackendArray{}));
    EXPECT_EQ(sent(), std::vector<std::string>{"GET /servers/srv-x"});
}

// The given slug is trimmed and compared without regard to ASCII case, so "  ALPHA-team\n" finds
// alpha-team. Finding no server is a success with null, not a failure.
TEST_F(ServerFunctions, ResolveCustomSlugComparesTrimmedAsciiLetters) {
    const auto alpha = call("servers:resolveCustomSlug", {{"slug", "  ALPHA-team\n"}});
    ASSERT_TRUE(alpha);
    const BackendObject expected{{"serverId", "srv-a"},   {"name", "Alpha"},
                                 {"iconUrl", backend.base_url() + "/files/icon-a"},
                                 {"invitesPaused", false}, {"inviteCode", "inv-a"}};
    EXPECT_EQ(alpha->value, BackendValue(expected));
    // Asked without the session: signed in, the list would hold only the caller's own servers.
    ASSERT_FALSE(backend.requests().empty());
    EXPECT_EQ(backend.requests().back().header("authorization"), std::nullopt);
    // The code of an invite link names its server too, as written.
    EXPECT_EQ(call("servers:resolveCustomSlug", {{"slug", "inv-a"}}), alpha);
    // Unlike a slug, an invite code has to match in case, so the upper-case form finds nothing.
    EXPECT_EQ(call("servers:resolveCustomSlug", {{"slug", "INV-A"}}), ok());
    // A stored slug with spaces around it never matches; an unknown slug is no server.
    EXPECT_EQ(call("servers:resolveCustomSlug", {{"slug", "beta"}}), ok());
    EXPECT_EQ(call("servers:resolveCustomSlug", {{"slug", "nothing"}}), ok());
    // The earlier lookups have to be forgotten first, because a slug of blanks alone must be
    // answered without any request.
    backend.clear_requests();
    EXPECT_EQ(call("servers:resolveCustomSlug", {{"slug", "   "}}), ok());
    EXPECT_TRUE(sent().empty());
}

// Some names are known but need no request, and they end in a fixed refusal, a null or an empty
// list. Unknown names fail locally. Names match exactly, including case and module: listOverwrites
// exists under channels but not under servers.
TEST_F(ServerFunctions, FunctionsAnsweredLocallySendNothing) {
    EXPECT_EQ(call("servers:generateIconUploadUrl"), refused("Icon upload is handled internally now"));
    EXPECT_EQ(call("channels:renameCategory", {{"categoryId", "cat-1"}, {"name", "x"}}), refused("Not supported yet"));
    EXPECT_EQ(call("channels:deleteOverwrite", {{"conversationId", "c-general"}}), ok());
    EXPECT_EQ(call("channels:listMutes"), ok(BackendArray{}));
    EXPECT_EQ(call("servers:nope"), failed(Kind::Local, "unmapped path servers:nope"));
    EXPECT_EQ(call("roles:listroles"), failed(Kind::Local, "unmapped path roles:listroles"));
    EXPECT_EQ(call("servers:listOverwrites"), failed(Kind::Local, "unmapped path servers:listOverwrites"));
    EXPECT_TRUE(sent().empty());
}

// --- The failure table: every row is exercised the way it says.

struct Pattern {
    std::string method;
    std::string path;
};

// One scenario drives one row of the table. main_args must make the function reach the request in
// main, and lookup_args the one in lookup. A side the row marks as sending nothing may stay empty.
struct Scenario {
    BackendObject main_args;
    Pattern main;
    BackendObject lookup_args;
    Pattern lookup;
};

// The arguments have to lead past every early exit, or the forced failure would never be met. The
// announcement channel therefore uses srv-b, because Alpha has one already, and the moves go "up"
// from a place that has a neighbour above it.
std::map<std::string, Scenario> scenarios() {
    const BackendObject srv{{"serverId", "srv-a"}};
    const BackendObject none;
    const Pattern detail{"GET", "/servers/{}"};
    // Most functions send just one kind of request, so this fills the main side and leaves the
    // lookup side empty.
    auto simple = [&](BackendObject args, std::string method, std::string path) {
        return Scenario{std::move(args), {std::move(method), std::move(path)}, {}, {}};
    };
    // For listMembers the presence requests are the main side and the detail is the lookup. For
    // setOverwrite the lookup arguments carry no masks, which sends the function down the clearing
    // path and its GET.
    return {
        {"servers:listMyServers", simple(none, "GET", "/servers")},
        {"servers:createServer", simple({{"name", "x"}}, "POST", "/servers")},
        {"servers:renameServer", simple(srv, "PATCH", "/servers/{}")},
        {"servers:deleteServer", simple(srv, "DELETE", "/servers/{}")},
        {"servers:leaveServer", simple(srv, "POST", "/servers/{}/leave")},
        {"servers:serverStats", {srv, {"GET", "/servers/{}/stats"}, srv, detail}},
        {"servers:listMembers", {srv, {"GET", "/presence/{}"}, srv, detail}},
        {"servers:kickMember", simple({{"serverId", "srv-a"}, {"userId", "u-carol"}}, "DELETE", "/servers/{}/members/{}")},
        {"servers:muteMember",
         simple({{"serverId", "srv-a"}, {"userId", "u-carol"}}, "POST", "/servers/{}/members/{}/mute")},
        {"servers:unmuteMember",
         simple({{"serverId", "srv-a"}, {"userId", "u-carol"}}, "DELETE", "/servers/{}/members/{}/mute")},
        {"servers:setServerIcon", simple(srv, "PATCH", "/servers/{}")},
        {"servers:removeServerIcon", simple(srv, "PATCH", "/servers/{}")},
        {"servers:generateIconUploadUrl", {}},
        {"servers:setCustomSlug", simple(srv, "PATCH", "/servers/{}")},
        {"servers:clearCustomSlug", simple(srv, "PATCH", "/servers/{}")},
        {"servers:resolveCustomSlug", simple({{"slug", "alpha-team"}}, "GET", "/servers")},
        {"servers:setInvitesPaused", simple(srv, "PATCH", "/servers/{}")},
        {"servers:setWelcomeChannel", simple(srv, "PATCH", "/servers/{}")},
        {"servers:setServerDescription", simple(srv, "PATCH", "/servers/{}")},
        {"servers:transferOwnership", simple(srv, "POST", "/servers/{}/transfer")},
        {"servers:regenerateInviteCode", simple(srv, "POST", "/servers/{}/invite/regenerate")},
        {"servers:joinByInviteCode", simple({{"inviteCode", "inv-a"}}, "POST", "/servers/join")},
        {"servers:listChannels", {{}, {}, srv, detail}},
        {"servers:createChannel", simple(srv, "POST", "/servers/{}/channels")},
        {"servers:renameChannel", simple({{"conversationId", "c-dev"}}, "PATCH", "/channels/{}")},
        {"servers:deleteChannel", simple({{"conversationId", "c-dev"}}, "DELETE", "/channels/{}")},
        {"channels:createTextChannel", simple(srv, "POST", "/servers/{}/channels")},
        {"channels:ensureAnnouncementChannel",
         {{{"serverId", "srv-b"}}, {"POST", "/servers/{}/channels"}, {{"serverId", "srv-b"}}, detail}},
        {"channels:listCategories", {{}, {}, srv, detail}},
        {"channels:createCategory", {srv, {"POST", "/servers/{}/categories"}, srv, detail}},
        {"channels:renameCategory", {}},
        {"channels:deleteCategory", simple({{"categoryId", "cat-1"}}, "DELETE", "/categories/{}")},
        {"channels:setChannelCategory", simple({{"conversationId", "c-dev"}}, "PATCH", "/channels/{}")},
        {"channels:moveChannel",
         {{{"conversationId", "c-dev"}, {"direction", "up"}}, {"PATCH", "/channels/{}"},
          {{"conversationId", "c-dev"}}, detail}},
        {"channels:listOverwrites", simple({{"conversationId", "c-dev"}}, "GET", "/channels/{}/overwrites")},
        {"channels:setOverwrite",
         {{{"conversationId", "c-dev"}, {"targetType", "role"}, {"targetId", "r-mod"}, {"allow", 2}},
          {"PUT", "/channels/{}/overwrites"},
          {{"conversationId", "c-dev"}, {"targetType", "role"}, {"targetId", "r-mod"}},
          {"GET", "/channels/{}/overwrites"}}},
        {"channels:deleteOverwrite", {}},
        {"channels:setMute", simple({{"targetId", "c-dev"}}, "POST", "/channels/{}/mute")},
        {"channels:listMutes", {}},
        {"channels:myChannelPermissions",
         {{{"conversationId", "c-dev"}}, {"GET", "/channels/{}/overwrites"}, {{"conversationId", "c-dev"}}, detail}},
        {"roles:listRoles", {{}, {}, srv, detail}},
        {"roles:createRole", {srv, {"POST", "/servers/{}/roles"}, srv, detail}},
        {"roles:updateRole", simple({{"roleId", "r-mod"}, {"name", "x"}}, "PATCH", "/roles/{}")},
        {"roles:deleteRole", simple({{"roleId", "r-mod"}}, "DELETE", "/roles/{}")},
        {"roles:toggleRole",
         {{{"serverId", "srv-a"}, {"userId", "u-carol"}, {"roleId", "r-mod"}},
          {"PUT", "/servers/{}/members/{}/roles"},
          {{"serverId", "srv-a"}, {"userId", "u-carol"}, {"roleId", "r-mod"}},
          detail}},
        {"roles:moveRole",
         {{{"roleId", "r-helper"}, {"direction", "up"}}, {"PATCH", "/roles/{}"}, {{"roleId", "r-helper"}}, detail}},
        {"roles:myPermissions", {{}, {}, srv, detail}},
    };
}

using FailureTable = ServersHarness;

TEST_F(FailureTable, EveryFunctionFailsAsItsRowSays) {
    using Failure = dispatch::OnFailure;
    const auto all = scenarios();
    const auto table = dispatch_servers::rows();
    // Equal sizes, together with the search for every row below, mean that no row lacks a scenario
    // and no scenario is left over from a removed function.
    ASSERT_EQ(all.size(), table.size());
    // The spaces around the text tell the two styles apart: a cleaned refusal is "nope" without
    // its status, and a passed one is " nope " with 403.
    const fixtures::Reply refusal = fixtures::Reply::json({{"error", " nope "}}, 403);
    // A 500 keeps its status in both styles, so it is tested separately from the refusal.
    const fixtures::Reply breakdown = fixtures::Reply::json({{"error", "boom"}}, 500);

    // It forces the request named by the pattern to fail and compares the outcome with what the
    // row promises. The failing write changes nothing at the backend, so rows such as deleteServer
    // leave Alpha in place for the rows after them.
    auto check = [&](const std::string& name, Failure failure, const BackendObject& args, const Pattern& pattern) {
        SCOPED_TRACE(name + " " + pattern.method + " " + pattern.path);
        switch (failure) {
            // There is no request that could fail here, and no reply was forced either, so leaving
            // before the clean-up below is fine.
            case Failure::NoRequest:
                return;
            // These ways of failing belong to other dispatchers. A row that starts to use one
            // makes the test fail until a check for it is written here.
            case Failure::NotFoundNull:
            case Failure::NotFoundNullPassed:
            case Failure::AnswerNull:
            case Failure::ConflictGoesOn:
            case Failure::AnswerEmptyList:
            case Failure::TextAsMessage:
                ADD_FAILURE() << "no function of this dispatcher uses " << dispatch::name_of(failure);
                return;
            // The harsher 500 is used, and the call must still end in a plain value.
            case Failure::Absorbed: {
                backend.answer(pattern.method, pattern.path, breakdown);
                const auto outcome = call(name, args);
                ASSERT_TRUE(outcome);
                EXPECT_EQ(outcome->kind, api::BackendReply::Kind::Value);
                break;
            }
            // Both behave alike here, because only a 404 sends the function on to its next
            // candidate. The 403 and the 500 stop it at once, and SetMuteTriesItsCandidatesInOrder
            // covers the 404.
            case Failure::Cleaned:
            case Failure::NotFoundTriesNext:
                backend.answer(pattern.method, pattern.path, refusal);
                EXPECT_EQ(call(name, args), refused("nope"));
                backend.answer(pattern.method, pattern.path, breakdown);
                EXPECT_EQ(call(name, args), refused_with(500, "boom"));
                break;
            case Failure::Passed:
                backend.answer(pattern.method, pattern.path, refusal);
                EXPECT_EQ(call(name, args), refused_with(403, " nope "));
                backend.answer(pattern.method, pattern.path, breakdown);
                EXPECT_EQ(call(name, args), refused_with(500, "boom"));
                break;
        }
        // A forced failure must not last into the next check, where the same route may be one that
        // has to succeed first.
        backend.clear_answers();
    };

    for (const auto& row : table) {
        const std::string name = std::string(row.module) + ":" + std::string(row.function);
        auto it = all.find(name);
        // It must be an ASSERT because the iterator is dereferenced next. The name in the message
        // tells which row was added without a scenario.
        ASSERT_NE(it, all.end()) << name << " has no scenario";
        const auto& s = it->second;
        // A row without any request on either side has nothing to fail, so it is tested the other
        // way round: the call ends with an answer and sends nothing.
        if (row.main == Failure::NoRequest && row.lookup == Failure::NoRequest) {
            backend.clear_requests();
            EXPECT_TRUE(call(name, s.main_args)) << name;
            EXPECT_TRUE(sent().empty()) << name;
        }
        check(name, row.main, s.main_args, s.main);
        check(name, row.lookup, s.lookup_args, s.lookup);
    }
}

TEST(ServersTable, EveryRowIsPinnedByHand) {
    // Written out by hand, so that a wrong row cannot test itself green.
    constexpr auto C = dispatch::OnFailure::Cleaned, P = dispatch::OnFailure::Passed,
                   A = dispatch::OnFailure::Absorbed, N = dispatch::OnFailure::NotFoundTriesNext,
                   X = dispatch::OnFailure::NoRequest;
    // Each line gives the function, how a failure of its main request ends and how one of its
    // lookup ends. Two rows also name the arguments that must be present and the refusal given
    // without them. Changing a row in the dispatcher means changing it here as well.
    expect_rows_match(dispatch_servers::rows(), {
        {"servers:listMyServers", P, X},
        {"servers:createServer", C, X},
        {"servers:renameServer", C, X},
        {"servers:deleteServer", C, X},
        {"servers:leaveServer", C, X},
        {"servers:serverStats", C, A},  // lookup: the detail
        {"servers:listMembers", A, P},  // main: the presence look-ups; lookup: the detail
        {"servers:kickMember", C, X},
        {"servers:muteMember", C, X, {"serverId", "userId"}, "Server and user required"},
        {"servers:unmuteMember", C, X},
        {"servers:setServerIcon", C, X},
        {"servers:removeServerIcon", C, X},
        {"servers:generateIconUploadUrl", X, X},
        {"servers:setCustomSlug", C, X},
        {"servers:clearCustomSlug", C, X},
        {"servers:resolveCustomSlug", C, X},
        {"servers:setInvitesPaused", C, X},
        {"servers:setWelcomeChannel", C, X},
        {"servers:setServerDescription", C, X},
        {"servers:transferOwnership", C, X},
        {"servers:regenerateInviteCode", C, X},
        {"servers:joinByInviteCode", C, X},
        {"servers:listChannels", X, P},
        {"servers:createChannel", C, X},
        {"servers:renameChannel", C, X},
        {"servers:deleteChannel", C, X},
        {"channels:createTextChannel", C, X},
        {"channels:ensureAnnouncementChannel", C, P},
        {"channels:listCategories", X, P},
        {"channels:createCategory", C, P},
        {"channels:renameCategory", X, X},
        {"channels:deleteCategory", C, X},
        {"channels:setChannelCategory", C, X},
        {"channels:moveChannel", P, P},
        {"channels:listOverwrites", P, X},
        {"channels:setOverwrite", C, P},  // lookup: the clearing of existing overwrites
        {"channels:deleteOverwrite", X, X},
        {"channels:setMute", N, X, {"targetId"}, "Mute target required"},
        {"channels:listMutes", X, X},
        {"channels:myChannelPermissions", P, P},
        {"roles:listRoles", X, P},
        {"roles:createRole", C, P},
        {"roles:updateRole", C, X},
        {"roles:deleteRole", C, X},
        {"roles:toggleRole", C, C},
        {"roles:moveRole", P, P},
        {"roles:myPermissions", X, P},
    });
}

}  // namespace
}  // namespace quorvane::testing
