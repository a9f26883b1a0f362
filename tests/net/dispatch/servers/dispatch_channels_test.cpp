// Channel, category, overwrite, mute and channel-permission functions of the servers dispatcher,
// over real HTTP against the loopback backend.

#include <gtest/gtest.h>

#include "net/dispatch/servers_harness.hpp"

namespace quorvane::testing {
namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendValue;
using Strings = std::vector<std::string>;

using ChannelFunctions = ServersHarness;

// Position alone does not decide the order. c-ann leads, general, random and dev follow by their
// positions 1, 2 and 3, and c-voice1 comes near the end although its position is 0.
TEST_F(ChannelFunctions, ListChannelsPutsAnnouncementsFirstAndVoiceLastWithTheServerPermissions) {
    const auto outcome = call("servers:listChannels", {{"serverId", "srv-a"}});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(ids_of(outcome, "conversationId"),
              (Strings{"c-ann", "c-general", "c-random", "c-dev", "c-sys", "c-voice1", "c-voice2"}));
    // everyone (send) and Helper (kick), with view, connect and speak always granted
    for (const auto& channel : *outcome->value.as_array()) {
        // 203 is send 2 plus kick 8 plus the granted set 0xC1, which is 193. The -1 makes a value
        // of another type fail the comparison instead of dereferencing an empty result.
        EXPECT_EQ(channel.find("permissions")->as_float64() ? *channel.find("permissions")->as_float64() : -1, 203.0);
        EXPECT_EQ(*channel.find("canSend"), BackendValue(true));
    }
    // The own id comes first: the detail keeps only the own member's entry of its list.
    EXPECT_EQ(sent(), (Strings{"GET /users/me", "GET /servers/srv-a"}));
}

// Both functions build the same kind of body. An empty channel type becomes "text", an empty
// categoryId is left out rather than sent as empty text, and a missing name is sent as "".
TEST_F(ChannelFunctions, CreateChannelBodies) {
    struct Case {
        std::string function;
        BackendObject args;
        fixtures::Json body;
    };
    const std::vector<Case> cases = {
        {"servers:createChannel", {{"serverId", "srv-b"}, {"name", "x"}, {"channelType", ""}, {"categoryId", ""}},
         {{"name", "x"}, {"channelType", "text"}}},
        {"channels:createTextChannel", {{"serverId", "srv-b"}, {"channelType", "voice"}, {"categoryId", "cat-1"}},
         {{"name", ""}, {"channelType", "voice"}, {"categoryId", "cat-1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        // Each case expects exactly one request, so those of the case before must go first.
        backend.clear_requests();
        const auto outcome = call(c.function, c.args);
        std::string created;
        // The backend makes up the id, so it is read from the channel it appended last. The
        // outcome must carry that same id, not merely some text.
        with_state([&](auto& s) { created = s.channels.back()["id"]; });
        EXPECT_EQ(outcome, client::Outcome(ok(created)));
        EXPECT_EQ(sent(), Strings{"POST /servers/srv-b/channels"});
        EXPECT_EQ(body_of("POST", "/servers/srv-b/channels"), c.body);
    }
}

// The categoryId is sent in every case: as null when it is empty, missing or not a text. The
// position is sent only when it is a number, cut to a whole one, so 2.7 goes out as 2 and the text
// "4" is dropped.
TEST_F(ChannelFunctions, SetChannelCategoryBodies) {
    client::set_session_token(*api, bob_token);  // Alpha's owner: the backend lets him change it
    const std::vector<std::pair<BackendObject, fixtures::Json>> cases = {
        {{{"categoryId", ""}}, {{"categoryId", nullptr}}},
        {{{"categoryId", std::int64_t{5}}}, {{"categoryId", nullptr}}},
        {{{"categoryId", "cat-1"}, {"position", 2.7}}, {{"categoryId", "cat-1"}, {"position", 2}}},
        {{{"position", std::int64_t{-3}}}, {{"categoryId", nullptr}, {"position", -3}}},
        {{{"position", "4"}}, {{"categoryId", nullptr}}},
    };
    // The pair is taken by value because the conversation id is added to the arguments, while the
    // table itself is const.
    for (auto [args, body] : cases) {
        args["conversationId"] = "c-dev";
        EXPECT_EQ(call("channels:setChannelCategory", args), ok());
        // Requests are not cleared between the cases, so this relies on body_of giving the latest
        // PATCH to that path.
        EXPECT_EQ(body_of("PATCH", "/channels/c-dev"), body);
    }
}

// Calling it again is harmless: a server that has an announcement channel answers that channel's
// id after a single read. Only Beta, which has none, leads to a POST.
TEST_F(ChannelFunctions, EnsureAnnouncementChannelCreatesOnlyWhenMissing) {
    EXPECT_EQ(call("channels:ensureAnnouncementChannel", {{"serverId", "srv-a"}}), ok("c-ann"));
    EXPECT_EQ(sent(), Strings{"GET /servers/srv-a"});

    backend.clear_requests();
    const auto created = call("channels:ensureAnnouncementChannel", {{"serverId", "srv-b"}});
    ASSERT_TRUE(created);
    // The id of the new channel is generated, so only its presence is checked here. The requests
    // and the body below pin the rest.
    EXPECT_FALSE(created->value.as_string()->empty());
    EXPECT_EQ(sent(), (Strings{"GET /servers/srv-b", "POST /servers/srv-b/channels"}));
    EXPECT_EQ(body_of("POST", "/servers/srv-b/channels"),
              (fixtures::Json{{"name", "announcements"}, {"channelType", "text"}}));
}

// A new category goes after the highest position, not after the number of categories. Alpha lists
// two, so a count would give 3 at most, while 5 shows that the highest existing position is 4.
TEST_F(ChannelFunctions, CategoriesAreListedByPositionAndAppendedAfterTheHighest) {
    const auto listed = call("channels:listCategories", {{"serverId", "srv-a"}});
    EXPECT_EQ(ids_of(listed, "categoryId"), (Strings{"cat-1", "cat-2"}));

    // Each server's owner adds to it.
    sign_in_as("u-bob", bob_token);
    EXPECT_TRUE(call("channels:createCategory", {{"serverId", "srv-a"}, {"name", "More"}}));
    EXPECT_EQ(body_of("POST", "/servers/srv-a/categories"), (fixtures::Json{{"name", "More"}, {"position", 5}}));
    sign_in_as("u-alice", alice_token);
    const auto created = call("channels:createCategory", {{"serverId", "srv-b"}});
    std::string id;
    with_state([&](auto& s) { id = s.categories.back()["id"]; });
    EXPECT_EQ(created, client::Outcome(ok(id)));
    // Beta's category gets position 1, the value next_position gives for an empty list, and the
    // missing name is sent as "".
    EXPECT_EQ(body_of("POST", "/servers/srv-b/categories"), (fixtures::Json{{"name", ""}, {"position", 1}}));
}

// Categories change only for whoever may manage the server's channels: its owner, or a member whose
// roles grant it. A deleted category's channels stay, without a category.
TEST_F(ChannelFunctions, CategoriesChangeOnlyForThoseWhoManageChannels) {
    // Carol gets the role that grants channel management, and c-dev is put into cat-1 so that the
    // deletion at the end has a channel to detach.
    with_state([](auto& s) {
        for (auto& m : s.members)
            if (m["user_id"] == "u-carol") m["role_ids"] = {"r-mod"};  // Mod may manage channels
        for (auto& c : s.channels)
            if (c["id"] == "c-dev") c["category_id"] = "cat-1";
    });
    sign_in_as("u-zed", "zed-token");  // no member of Alpha
    sign_in_as("u-carol", "carol-token");
    struct Case {
        const char* who;
        std::string token;
        client::Outcome outcome;
        // Creation and deletion can refuse the same caller differently. Creation reads the server
        // first and hands that refusal on with its status, whereas deletion sends its request
        // straight away and answers the message alone. When this is empty, outcome holds for both.
        std::optional<client::Outcome> created{};  // when the creation ends otherwise
    };
    // Someone who is no member cannot even read the server the creation looks up first.
    const client::Outcome unread = refused_with(403, "Not a member of this server");
    const std::vector<Case> cases{
        {"a member whose roles grant no channel management", alice_token, refused("Missing permission")},
        {"someone who is no member", "zed-token", refused("Not a member of this server"), unread},
        {"a member whose role grants it", "carol-token", ok()},
        {"the owner", bob_token, ok()},
    };
    // It counts the categories of all servers, which is enough because only the difference around
    // one call is compared.
    const auto category_count = [&] {
        std::size_t n = 0;
        with_state([&](auto& s) { n = s.categories.size(); });
        return n;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        client::set_session_token(*api, c.token);
        const std::size_t before = category_count();
        const auto created = call("channels:createCategory", {{"serverId", "srv-a"}, {"name", "x"}});
        if (c.outcome == ok()) {
            EXPECT_TRUE(created);
        } else {
            EXPECT_EQ(created, c.created.value_or(c.outcome));
        }
        // The count is checked beside the outcome, so a refusal that had still stored a category
        // would be noticed.
        EXPECT_EQ(category_count(), c.outcome == ok() ? before + 1 : before);
        // Only the refused callers try the deletion inside the loop. A permitted one would remove
        // cat-1 before the deletion below, which is the one whose effect on c-dev is examined.
        if (c.outcome != ok()) {
            EXPECT_EQ(call("channels:deleteCategory", {{"categoryId", "cat-1"}}), c.outcome);
        }
    }
    client::set_session_token(*api, bob_token);
    // The owner's deletion takes away cat-1 alone: cat-2 must still be listed, and c-dev must have
    // a null category.
    EXPECT_EQ(call("channels:deleteCategory", {{"categoryId", "cat-1"}}), ok());
    const auto left = ids_of(call("channels:listCategories", {{"serverId", "srv-a"}}), "categoryId");
    EXPECT_EQ(std::ranges::find(left, "cat-1"), left.end());
    EXPECT_NE(std::ranges::find(left, "cat-2"), left.end());
    with_state([](auto& s) {
        for (const auto& c : s.channels)
            if (c["id"] == "c-dev") {
                EXPECT_TRUE(c["category_id"].is_null());
            }
    });
}

// --- Moves. "up" goes towards lower positions; ties swap list places counted from 0.

struct MoveCase {
    std::string channel;
    std::string direction;
    Strings after_lookup;  // requests after the server search
    client::Outcome outcome;
};

// A move is two PATCHes that exchange positions, the moved channel first and its neighbour second.
// Text and voice channels have separate neighbours, so c-general is the first of its kind. At
// either end nothing is written and the answer is still a success.
TEST_F(ChannelFunctions, MoveChannelSwapsWithTheNeighbourOfItsKind) {
    client::set_session_token(*api, bob_token);  // Alpha's owner: the backend lets him change it
    const auto null = client::Outcome(ok());
    // Only the exact text "up" moves up. "UP" moves c-general down, from 1 to 2, and the empty
    // direction counts as down too, which leaves c-dev in place because it is already last.
    const std::vector<MoveCase> cases = {
        {"c-general", "up", {}, null},
        {"c-dev", "down", {}, null},
        {"c-dev", "", {}, null},
        {"c-random", "up", {"PATCH /channels/c-random 1", "PATCH /channels/c-general 2"}, null},
        {"c-dev", "up", {"PATCH /channels/c-dev 2", "PATCH /channels/c-random 3"}, null},
        {"c-general", "UP", {"PATCH /channels/c-general 2", "PATCH /channels/c-random 1"}, null},
        {"c-voice1", "down", {"PATCH /channels/c-voice1 1", "PATCH /channels/c-voice2 0"}, null},
        {"c-ann", "down", {}, client::Outcome(refused("System / announcements channels stay at the top"))},
        {"c-sys", "up", {}, client::Outcome(refused("System / announcements channels stay at the top"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel + " " + c.direction);
        // Every case starts from the seeded positions. Without this, the swap of c-random and
        // c-general would carry over, and c-dev moving up would meet c-general instead of
        // c-random.
        seed();
        backend.clear_requests();
        EXPECT_EQ(call("channels:moveChannel", {{"conversationId", c.channel}, {"direction", c.direction}}), c.outcome);
        const auto requests = backend.requests();
        // This has to be an ASSERT, since the first two requests are indexed below and the loop
        // starts behind them.
        ASSERT_GE(requests.size(), 2u);
        // The search stops at Alpha, which holds every channel here.
        EXPECT_EQ(requests[0].target, "/servers");
        EXPECT_EQ(requests[1].target, "/servers/srv-a");
        // The requests after the search are flattened to method, target and new position, so one
        // comparison covers their number, order and content. A refused move must leave this list
        // empty.
        Strings patches;
        for (std::size_t i = 2; i < requests.size(); ++i)
            patches.push_back(requests[i].method + " " + requests[i].target + " " +
                              fixtures::Json::parse(requests[i].body)["position"].dump());
        EXPECT_EQ(patches, c.after_lookup);
    }
}

// Exchanging two equal positions would change nothing. On a tie the places in the sorted list are
// written instead: c-general goes from index 2 to 3 and c-random from 3 to 2.
TEST_F(ChannelFunctions, MoveChannelAmongEqualPositionsWritesListPlaces) {
    client::set_session_token(*api, bob_token);  // Alpha's owner: the backend lets him change it
    // The system and announcement channels keep their positions because they take no part in the
    // swap. c-extra is stored without a channel type and still counts among the text channels.
    with_state([](auto& s) {
        for (auto& ch : s.channels)
            if (ch["server_id"] == "srv-a" && !ch.contains("is_system") && !ch.contains("is_announcement"))
                ch["position"] = 1;
        s.channels.push_back({{"id", "c-extra"}, {"server_id", "srv-a"}, {"name", "extra"}, {"position", 1}});
    });
    // Text peers by name: dev, extra, general, random; general is at index 2.
    EXPECT_EQ(call("channels:moveChannel", {{"conversationId", "c-general"}, {"direction", "down"}}), ok());
    EXPECT_EQ(body_of("PATCH", "/channels/c-general"), (fixtures::Json{{"position", 3}}));
    EXPECT_EQ(body_of("PATCH", "/channels/c-random"), (fixtures::Json{{"position", 2}}));
}

// A conversation id does not tell its server, so the servers are read one after another until one
// holds the channel. dm-1 is in none, hence each server is asked once and the call is refused
// without any PATCH.
TEST_F(ChannelFunctions, MoveChannelSearchIsBoundedAndKeepsOneConnection) {
    EXPECT_EQ(call("channels:moveChannel", {{"conversationId", "dm-1"}, {"direction", "up"}}),
              client::Outcome(refused("Not a server channel")));
    EXPECT_EQ(sent(), (Strings{"GET /servers", "GET /servers/srv-a", "GET /servers/srv-b"}));
    const auto requests = backend.requests();
    // All requests of the search must share the first one's connection, so a long list of servers
    // does not open one for each.
    for (const auto& r : requests) EXPECT_EQ(r.connection, requests.front().connection);

    // A failing detail ends the search: Beta is never asked.
    backend.clear_requests();
    // The error of the detail is handed on with its status 404. It must not be taken for "channel
    // not in this server", which would lead the search on to Beta.
    backend.answer("GET", "/servers/srv-a", fixtures::Reply::json({{"error", "gone"}}, 404));
    EXPECT_EQ(call("channels:moveChannel", {{"conversationId", "c-b1"}}),
              refused_with(404, "gone"));
    EXPECT_EQ(sent(), (Strings{"GET /servers", "GET /servers/srv-a"}));
}

// --- Overwrites.

TEST_F(ChannelFunctions, ListOverwritesTranslatesTheBackendBits) {
    // The second overwrite belongs to c-dev and must not appear in the answer for c-general.
    with_state([](auto& s) {
        s.overwrites = fixtures::Json::array(
            {{{"id", "ow-1"}, {"channel_id", "c-general"}, {"target_type", "role"}, {"target_id", "r-every"},
              {"allow", 1}, {"deny", 16}},
             {{"id", "ow-2"}, {"channel_id", "c-dev"}, {"target_type", "member"}, {"target_id", "u-bob"}}});
    });
    // This is the translation of SetOverwrite read backwards: backend bit 1 becomes manage server
    // 32, and bit 16 becomes send 2.
    const BackendObject expected{{"overwriteId", "ow-1"}, {"targetType", "role"}, {"targetId", "r-every"},
                                 {"allow", 32.0},          {"deny", 2.0}};
    EXPECT_EQ(call("channels:listOverwrites", {{"conversationId", "c-general"}}), ok(BackendArray{expected}));
}

// Whether to write or to clear is decided on the given masks before translation. Flag 1 has no
// backend bit and still leads to a PUT with zeros, while masks that are both zero, missing or not
// numbers lead to the clearing path.
TEST_F(ChannelFunctions, SetOverwriteWritesBackendBitsOrClears) {
    client::set_session_token(*api, bob_token);  // Alpha's owner: the backend lets him change it
    with_state([](auto& s) {
        s.overwrites = fixtures::Json::array({{{"id", "ow-1"}, {"channel_id", "c-general"}, {"target_type", "role"},
                                               {"target_id", "r-every"}, {"allow", 0}, {"deny", 16}}});
    });
    struct Case {
        std::string target_id;
        BackendObject masks;
        Strings requests;
        fixtures::Json put;  // null: no PUT
    };
    const std::string put = "PUT /channels/c-general/overwrites";
    const std::string get = "GET /channels/c-general/overwrites";
    // Traced through the mapping, deny 36 is 4 + 32 and becomes 2 + 1 = 3. Allow 24.9 is cut to
    // 24, which is 8 + 16, and becomes 8 + 4 = 12. 511 holds all five stored flags and becomes 31.
    const std::vector<Case> cases = {
        // app flag -> backend bit: send 2->16, manage channels 4->2, kick 8->8, manage roles 16->4, manage server 32->1
        {"r-mod", {{"allow", std::int64_t{2}}}, {put}, {{"allow", 16}, {"deny", 0}}},
        {"r-mod", {{"deny", std::int64_t{36}}}, {put}, {{"allow", 0}, {"deny", 3}}},
        {"r-mod", {{"allow", 24.9}, {"deny", std::int64_t{4}}}, {put}, {{"allow", 12}, {"deny", 2}}},
        {"r-mod", {{"allow", std::int64_t{511}}}, {put}, {{"allow", 31}, {"deny", 0}}},
        // Only flags the backend does not store: still a PUT, with zero masks.
        {"r-mod", {{"allow", std::int64_t{1}}, {"deny", std::int64_t{0x1C0}}}, {put}, {{"allow", 0}, {"deny", 0}}},
        // Nothing to allow or deny: the existing overwrite is removed, a missing one left alone.
        {"r-helper", {{"allow", "2"}}, {get}, nullptr},
        {"r-every", {}, {get, "DELETE /channels/c-general/overwrites/ow-1"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target_id + " " + c.requests.back());
        backend.clear_requests();
        BackendObject args = c.masks;
        args["conversationId"] = "c-general";
        args["targetType"] = "role";
        args["targetId"] = c.target_id;
        EXPECT_EQ(call("channels:setOverwrite", args), ok());
        EXPECT_EQ(sent(), c.requests);
        // The clearing cases send no PUT, so there is no body to compare.
        if (!c.put.is_null()) {
            auto expected = c.put;
            expected["targetType"] = "role";
            expected["targetId"] = c.target_id;
            EXPECT_EQ(body_of("PUT", "/channels/c-general/overwrites"), expected);
        }
    }
    // The five PUTs for r-mod replaced one another instead of adding up, and ow-1 was deleted by
    // the last case, which leaves one.
    with_state([](auto& s) { EXPECT_EQ(s.overwrites.size(), 1u); });  // the r-mod overwrite stays
}

// --- Mutes: 404 falls through to the next candidate, any other failure stops.

TEST_F(ChannelFunctions, SetMuteTriesItsCandidatesInOrder) {
    struct Case {
        std::string label;
        BackendObject args;
        // Each entry overrides the backend's own reply for one route. The loop reads elements 0
        // and 1 of the first list, so both method and pattern have to be given.
        std::vector<std::pair<Strings, fixtures::Reply>> forced;  // {method, pattern} -> reply
        Strings requests;
        client::Outcome outcome;
    };
    auto refusal = [](unsigned status, std::string text) { return fixtures::Reply::json({{"error", text}}, status); };
    // Only the exact scope "server" picks the server paths. An empty, missing or capitalised scope
    // means a channel, which has three candidates when muting. Anything but a false muted flag
    // mutes, so the text "no" does as well.
    const std::vector<Case> cases = {
        {"server mute, first path gone",
         {{"scope", "server"}, {"targetId", "srv-a"}},
         {},
         {"POST /servers/srv-a/mute", "POST /prefs/mutes"},
         ok()},
        {"channel mute without a muted flag",
         {{"scope", ""}, {"targetId", "c-dev"}, {"muted", "no"}},
         {},
         {"POST /channels/c-dev/mute", "POST /conversations/c-dev/mute", "POST /prefs/mutes"},
         ok()},
        {"channel mute, every path gone",
         {{"scope", "Server"}, {"targetId", "c-dev"}, {"muted", true}},
         {{{"POST", "/prefs/mutes"}, refusal(404, " Mute store gone ")}},
         {"POST /channels/c-dev/mute", "POST /conversations/c-dev/mute", "POST /prefs/mutes"},
         refused("Mute store gone")},
        {"channel mute refused at once",
         {{"targetId", "c-dev"}},
         {{{"POST", "/channels/{}/mute"}, refusal(403, "Not allowed")}},
         {"POST /channels/c-dev/mute"},
         refused("Not allowed")},
        {"server error stops too",
         {{"targetId", "c-dev"}},
         {{{"POST", "/conversations/{}/mute"}, refusal(502, "bad gateway")}},
         {"POST /channels/c-dev/mute", "POST /conversations/c-dev/mute"},
         refused_with(502, "bad gateway")},
        {"channel unmute",
         {{"targetId", "c-dev"}, {"muted", false}},
         {},
         {"DELETE /channels/c-dev/mute", "DELETE /conversations/c-dev/mute", "DELETE /prefs/mutes/conversation/c-dev"},
         ok()},
        {"server unmute",
         {{"scope", "server"}, {"targetId", "srv-a"}, {"muted", false}},
         {},
         {"DELETE /servers/srv-a/mute", "DELETE /prefs/mutes/server/srv-a"},
         ok()},
        {"no target", {{"scope", "server"}, {"targetId", ""}}, {}, {}, refused("Mute target required")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        backend.clear_requests();
        // A forced reply would otherwise outlive its case: the 403 on the channel path would stop
        // the next case before it ever reached the conversation path.
        backend.clear_answers();
        for (const auto& [route, reply] : c.forced) backend.answer(route[0], route[1], reply);
        EXPECT_EQ(call("channels:setMute", c.args), c.outcome);
        EXPECT_EQ(sent(), c.requests);
        // What an unmute removes is named by its path alone, so every DELETE must go out without a
        // body.
        for (const auto& r : backend.requests()) {
            if (r.method == "DELETE") {
                EXPECT_TRUE(r.body.empty());
            }
        }
    }
}

// A duration of 0 hours is raised to one hour, which is 3,600,000 ms, while 2 hours give 7,200,000
// ms.
TEST_F(ChannelFunctions, SetMuteBodies) {
    EXPECT_EQ(call("channels:setMute", {{"scope", "server"}, {"targetId", "srv-a"}, {"durationHours", 0.0}}), ok());
    const auto mute = body_of("POST", "/servers/srv-a/mute");
    EXPECT_EQ(mute["duration_ms"], 3'600'000);
    EXPECT_EQ(mute["duration_hours"], 1);
    EXPECT_EQ(mute["permanent"], false);
    // The last candidate takes a different shape, with scope and target in the body instead of the
    // path. Its expiry must equal that of the first attempt, so the time is fixed once for all
    // candidates and not taken anew for each.
    const auto preference = body_of("POST", "/prefs/mutes");
    EXPECT_EQ(preference, (fixtures::Json{{"scope", "server"},
                                          {"targetId", "srv-a"},
                                          {"duration_ms", 3'600'000},
                                          {"expires_at", mute["expires_at"]}}));
    EXPECT_EQ(call("channels:setMute", {{"targetId", "c-dev"}, {"durationHours", std::int64_t{2}}}), ok());
    EXPECT_EQ(body_of("POST", "/prefs/mutes")["scope"], "conversation");
    EXPECT_EQ(body_of("POST", "/conversations/c-dev/mute")["duration_ms"], 7'200'000);
    // Each of the two calls ended in one stored mute; the candidates that were gone left nothing
    // behind.
    with_state([](auto& s) { EXPECT_EQ(s.mutes.size(), 2u); });
}

// --- The user's permissions in one channel.

TEST_F(ChannelFunctions, MyChannelPermissionsAppliesOverwritesInTurn) {
    // Backend bit 16 is the send flag 2 and bit 8 is kick 8. Denying send to everyone turns 203
    // into 201 and clears canSend. Denying kick to Helper gives 195 and leaves canSend true.
    const fixtures::Json deny_send_everyone = {{"id", "ow-1"},          {"channel_id", "c-general"},
                                               {"target_type", "role"}, {"target_id", "r-every"},
                                               {"allow", 0},            {"deny", 16}};
    // The member's own overwrite has to be applied after those of roles. It gives send back and
    // restores 203; in the opposite order the denial would win and leave 201.
    const fixtures::Json allow_send_alice = {{"id", "ow-2"},            {"channel_id", "c-general"},
                                             {"target_type", "member"}, {"target_id", "u-alice"},
                                             {"allow", 16},             {"deny", 0}};
    const fixtures::Json deny_kick_helper = {{"id", "ow-3"},          {"channel_id", "c-general"},
                                             {"target_type", "role"}, {"target_id", "r-helper"},
                                             {"allow", 0},            {"deny", 8}};
    struct Case {
        fixtures::Json overwrites;
        double permissions;
        bool can_send;
    };
    const std::vector<Case> cases = {
        {fixtures::Json::array(), 203, true},
        {fixtures::Json::array({deny_send_everyone}), 201, false},
        {fixtures::Json::array({deny_send_everyone, allow_send_alice}), 203, true},
        {fixtures::Json::array({deny_kick_helper}), 195, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overwrites.dump());
        with_state([&](auto& s) { s.overwrites = c.overwrites; });
        const BackendObject expected{{"permissions", c.permissions}, {"canSend", c.can_send}, {"canView", true}};
        EXPECT_EQ(call("channels:myChannelPermissions", {{"conversationId", "c-general"}}), ok(expected));
    }
}

// 511 is the full set of flags. It is answered for a conversation found in no server and for the
// owner of the server, and in both cases the overwrites are not even requested.
TEST_F(ChannelFunctions, MyChannelPermissionsOutsideServersAndForTheOwner) {
    const BackendObject everything{{"permissions", 511.0}, {"canSend", true}, {"canView", true}};
    EXPECT_EQ(call("channels:myChannelPermissions", {{"conversationId", "dm-1"}}), ok(everything));
    EXPECT_EQ(sent(), (Strings{"GET /users/me", "GET /servers", "GET /servers/srv-a", "GET /servers/srv-b"}));

    // A new token makes the dispatcher ask for the own user id again, which is why GET /users/me
    // leads the second list of requests too.
    client::set_session_token(*api, bob_token);
    backend.clear_requests();
    EXPECT_EQ(call("channels:myChannelPermissions", {{"conversationId", "c-general"}}), ok(everything));
    EXPECT_EQ(sent(), (Strings{"GET /users/me", "GET /servers", "GET /servers/srv-a"}));
}

}  // namespace
}  // namespace quorvane::testing
