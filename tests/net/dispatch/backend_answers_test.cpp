// The loopback backend answers and announces only what the backend does: the reply of each
// route holds the members the client's readers are given, nothing more, and each write is
// announced as the change it is, to the users it concerns.
#include <set>

#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "every_route.hpp"

namespace quorvane::testing {
namespace {

using fixtures::Json;

// Ann and Bob share a server and a direct conversation; Dan is Ann's friend; Cat shares nothing.
void seed(fixtures::BackendData& d) {
    auto& w = d.world;
    // Ids and tokens follow from the name: "ann" gives the user "u-ann" with the token "t-ann".
    // The tests switch users by setting such a token, so the pattern can't change here alone.
    for (const char* name : {"ann", "bob", "cat", "dan"}) w.add_user(std::string("u-") + name, name, std::string("t-") + name);
    // Dan is in no server and no conversation with Ann, so whatever reaches him can only reach him
    // as a friend.
    w.befriend("u-ann", "u-dan");
    w.conversations.push_back({"c-ann-bob", "direct", "", {"u-ann", "u-bob"}, 0, {}, 0});
    auto& store = w.server_store;
    store.servers.push_back({{"id", "s1"}, {"name", "Crag"}, {"owner_id", "u-ann"}, {"invite_code", "inv-s1"}});
    // Cat's server is there as the outsider: a change in "s1" must not reach her until she joins.
    store.servers.push_back({{"id", "s2"}, {"name", "Far"}, {"owner_id", "u-cat"}, {"invite_code", "inv-s2"}});
    // "r-s1" is the role that a later test names as the target of a channel overwrite.
    store.roles.push_back({{"id", "r-s1"}, {"server_id", "s1"}, {"name", "everyone"}, {"color", ""}, {"position", 0},
                           {"permissions", 16}});
    store.channels.push_back({{"id", "ch-1"}, {"server_id", "s1"}, {"name", "general"}, {"channel_type", "text"},
                              {"position", 0}});
    // The first element spells out std::pair because the list's element type is deduced from it;
    // the plain braces after it then convert. Dan is left out on purpose.
    for (const auto& [server, user] : {std::pair{"s1", "u-ann"}, {"s1", "u-bob"}, {"s2", "u-cat"}})
        store.members.push_back({{"server_id", server}, {"user_id", user}, {"role_ids", Json::array()}});
}

// Serves the routes from the seeded data with the client signed in as Ann. A test that turns into
// Bob or Cat by their token turns back before it reads as Ann.
class BackendAnswers : public BackendHarness {
protected:
    BackendAnswers() {
        fixtures::add_every_route(backend);
        backend.with_data(seed);
        client::set_session_token(*api, "t-ann");
    }
};

// The members of a reply (or of the entry under `list`'s first item) that its readers are not
// given by the backend's account of it.
std::set<std::string> beyond(const Json& value, const std::set<std::string>& allowed) {
    // Only names at the top level are compared, and only in one direction: {"id", "x"} against an
    // allowed {"id"} gives {"x"}, while an allowed name that is absent isn't reported.
    std::set<std::string> out;
    // Something that is no object has no members to list, and an empty set would read as a pass,
    // so a marker is returned in its place.
    if (!value.is_object()) return {"(not an object)"};
    for (const auto& [key, member] : value.items())
        if (!allowed.contains(key)) out.insert(key);
    return out;
}

TEST_F(BackendAnswers, PresenceRepliesHoldTheirRecordAlone) {
    // Both heartbeats come before the reads, so that each user has a presence to be asked for.
    // Bob's is sent with his own token, then Ann's is set again, because the point is what someone
    // else sees of him.
    ASSERT_TRUE(request(client::Method::Post, "/presence/heartbeat", Json{{"status", "online"}, {"activity", "Climbing"}}));
    client::set_session_token(*api, "t-bob");
    ASSERT_TRUE(request(client::Method::Post, "/presence/heartbeat", Json{{"status", "invisible"}}));
    client::set_session_token(*api, "t-ann");
    struct Case {
        const char* what;
        std::string path;
        std::set<std::string> present;  // members the reply must hold
    };
    // The names a backend may give them under.
    const std::set<std::string> presence_record = {"last_seen_at", "lastSeenAt",      "status",         "presence_status",
                                                   "presenceStatus", "activity",      "custom_activity", "customActivity",
                                                   "game"};
    // The last column is the lower bound and presence_record the upper one. For Bob only a status
    // is demanded.
    const Case cases[] = {
        {"a user who sent a heartbeat", "/presence/u-ann", {"last_seen_at", "status", "activity"}},
        {"someone invisible, to another", "/presence/u-bob", {"status"}},
    };
    for (const auto& c : cases) {
        const auto reply = request(client::Method::Get, c.path);
        // The error is streamed only when the assertion fails, so reply.error() isn't asked of a
        // reply that succeeded.
        ASSERT_TRUE(reply) << c.what << ": " << reply.error();
        // Comparing with an empty set, not asking for empty(), makes a failure print the names
        // that were too many.
        EXPECT_EQ(beyond(*reply, presence_record), std::set<std::string>{}) << c.what << ": " << reply->dump();
        for (const auto& key : c.present) EXPECT_TRUE(reply->contains(key)) << c.what << ": " << key;
    }
    // The word "invisible" must not reach Ann, since it would tell her that Bob is there.
    EXPECT_EQ(request(client::Method::Get, "/presence/u-bob")->value("status", ""), "offline");
}

// The server detail's entries and a channel's overwrites against the members their readers are
// given; the store's own "server_id" and "channel_id" beside them, which no reader reads.
TEST_F(BackendAnswers, EntriesHoldWhatTheirReadersAreGiven) {
    // The seed holds no overwrites and no categories, so these writes supply the entries the cases
    // need. The new channel and Cat's membership add entries made by the routes beside the seeded
    // ones, and both sorts are checked.
    ASSERT_TRUE(request(client::Method::Put, "/channels/ch-1/overwrites",
                        Json{{"targetType", "role"}, {"targetId", "r-s1"}, {"allow", 0}, {"deny", 1}}));
    ASSERT_TRUE(request(client::Method::Post, "/servers/s1/categories", Json{{"name", "Talk"}}));
    ASSERT_TRUE(request(client::Method::Post, "/servers/s1/channels", Json{{"name", "news"}, {"channelType", "text"}}));
    client::set_session_token(*api, "t-cat");  // a member who joined by the invite
    ASSERT_TRUE(request(client::Method::Post, "/servers/join", Json{{"inviteCode", "inv-s1"}}));
    client::set_session_token(*api, "t-ann");
    struct Case {
        const char* what;
        std::string path;
        const char* list;  // the member holding the entries
        std::set<std::string> fields;
    };
    // The first four cases read different lists of the same server detail. The fields are what an
    // entry may hold, not what it must hold.
    const Case cases[] = {
        {"a channel", "/servers/s1", "channels",
         {"id", "name", "channel_type", "category_id", "position", "is_announcement", "is_system", "server_id"}},
        {"a category", "/servers/s1", "categories", {"id", "name", "position", "server_id"}},
        {"a role", "/servers/s1", "roles", {"id", "name", "color", "position", "permissions", "server_id"}},
        {"a member", "/servers/s1", "members",
         {"user_id", "role_ids", "display_name", "username", "avatar_color", "avatar_storage_key", "is_bot", "role",
          "joined_at", "server_id"}},
        {"an overwrite", "/channels/ch-1/overwrites", "overwrites",
         {"id", "target_type", "target_id", "allow", "deny", "channel_id"}},
    };
    for (const auto& c : cases) {
        const auto reply = request(client::Method::Get, c.path);
        ASSERT_TRUE(reply) << c.what << ": " << reply.error();
        const Json& entries = reply->value(c.list, Json::array());
        // A missing list was read as an empty array above; without this check the loop would run
        // zero times and the case would pass with nothing compared.
        ASSERT_FALSE(entries.empty()) << c.what << ": " << reply->dump();
        for (const auto& entry : entries)
            EXPECT_EQ(beyond(entry, c.fields), std::set<std::string>{}) << c.what << ": " << entry.dump();
    }
}

// Uses a second backend of its own, because announcing is an option handed over when the backend
// is constructed. Tests here must go through told and teller, not the harness's own backend and
// client.
class BackendAnnouncements : public BackendHarness {
protected:
    // Static, so that it can build the options while told is being initialised and the fixture
    // isn't complete yet.
    static fixtures::LoopbackBackend::Options announcing() {
        fixtures::LoopbackBackend::Options o;
        o.announce_writes = true;
        return o;
    }
    BackendAnnouncements() {
        fixtures::add_every_route(told);
        told.with_data(seed);
        client::set_session_token(*teller, "t-ann");
    }

    // Has to stay declared before teller: members are initialised in this order, and teller's
    // initialiser asks this one for its address.
    fixtures::LoopbackBackend told{announcing()};
    client::ApiHandle teller = make_client(told.base_url());
};

TEST_F(BackendAnnouncements, EachWriteIsToldAsTheChangeItIsToThoseItConcerns) {
    struct Case {
        const char* what;
        client::Method method;
        std::string path;
        Json body;
        Json frame;  // the frame told, with its payload; null: none
        std::set<std::string> told;
    };
    const std::set<std::string> s1 = {"u-ann", "u-bob"};
    // The rows run in order against one backend. The second heartbeat is silent only because the
    // first already brought Ann online, and Bob is removed last because the rows before it expect
    // him to be told. The presence frame goes to Ann herself, to Bob, who shares a server and a
    // conversation with her, and to Dan, her friend, but not to Cat.
    const Case cases[] = {
        {"coming online", client::Method::Post, "/presence/heartbeat", {{"status", "online"}},
         {{"type", "presence"}, {"payload", {{"user_id", "u-ann"}}}}, {"u-ann", "u-bob", "u-dan"}},
        {"a heartbeat of the same status", client::Method::Post, "/presence/heartbeat", {{"status", "online"}}, nullptr, {}},
        {"a server renamed", client::Method::Patch, "/servers/s1", {{"name", "Crag Two"}},
         {{"type", "server.updated"}, {"payload", {{"server_id", "s1"}}}}, s1},
        {"a channel made", client::Method::Post, "/servers/s1/channels", {{"name", "news"}, {"channelType", "text"}},
         {{"type", "channel.created"}, {"payload", {{"server_id", "s1"}}}}, s1},
        {"a channel renamed", client::Method::Patch, "/channels/ch-1", {{"name", "lobby"}},
         {{"type", "channel.updated"}, {"payload", {{"server_id", "s1"}}}}, s1},
        {"a message", client::Method::Post, "/conversations/c-ann-bob/messages", {{"body", "hi"}},
         {{"type", "message.new"}, {"channel", "c-ann-bob"}}, s1},
        {"a conversation read", client::Method::Patch, "/conversations/c-ann-bob/read", Json::object(), nullptr, {}},
        {"a member kicked, told to them too", client::Method::Delete, "/servers/s1/members/u-bob", nullptr,
         {{"type", "member.kick"}, {"payload", {{"server_id", "s1"}, {"user_id", "u-bob"}}}}, s1},
    };
    for (const auto& c : cases) {
        // The log of frames keeps growing over the cases, so each case looks only at those from
        // this index on.
        const std::size_t before = told.addressed_frames().size();
        std::optional<api::RestValue> body;
        // A null body in the row means a request without one, as for the DELETE; marking as read
        // sends an empty object, which is a body.
        if (!c.body.is_null()) body = c.body;
        const auto written = run(client::send_request(teller, c.method, c.path, std::move(body)));
        ASSERT_TRUE(written) << c.what << ": " << written.error();
        const auto frames = told.addressed_frames();
        std::set<std::string> users;
        for (std::size_t i = before; i < frames.size(); ++i) {
            // The whole frame is compared, so an extra member fails too. Where the row expects no
            // frame, its null matches no object and any frame is reported.
            EXPECT_EQ(Json::parse(frames[i].text), c.frame) << c.what;
            users.insert(frames[i].user_id);
        }
        // Equality catches both sides: someone who should have been told and wasn't, and someone
        // told who has no part in it.
        EXPECT_EQ(users, c.told) << c.what;
    }
}

}  // namespace
}  // namespace quorvane::testing
