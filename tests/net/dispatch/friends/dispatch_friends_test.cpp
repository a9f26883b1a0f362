// The friends dispatcher over real HTTP against the loopback backend: what each function sends,
// how it shapes the replies, and how each failure ends a call, checked against its table.
#include <array>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "net/client/presence_lookup.hpp"
#include "net/dispatch/friends/dispatch_friends.hpp"
#include "net/dispatch/rows_harness.hpp"
#include "records/friend_records.hpp"
#include "records/people_records.hpp"
#include "records/request_records.hpp"
#include "records/user_records.hpp"
#include "records/value/value_readers.hpp"
#include "net/dispatch/social_harness.hpp"

namespace quorvane::testing {
namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::RestValue;
using dispatch::OnFailure;
using fixtures::Reply;

// me; alice a friend (starred, nicknamed); bob asked me (req1); I asked carol (req2); I blocked
// dave; erin is a stranger.
class FriendsWorld : public SocialHarness {
protected:
    // Every test built on this fixture starts from this freshly seeded world. The two request
    // calls must keep their order, because the cases below name bob's request req1 and the one to
    // carol req2.
    FriendsWorld() {
        seed([](fixtures::SocialState& s) {
            s.add_user("alice", "alice", "tok-alice", {{"avatar_storage_key", "a.png"}});
            s.add_user("bob", "bob", "tok-bob");
            s.add_user("carol", "carol");
            s.add_user("dave", "dave");
            s.add_user("erin", "erin");
            s.befriend("me", "alice");
            // Both values are read back later. Since the star is already set, toggling alice has
            // to send favorite false, and "Al" has to come out as her nickname in the friend list.
            s.world->friends["me"]["alice"].meta = {{"favorite", true}, {"nickname", "Al"}};
            s.request("bob", "me", "hello");
            s.request("me", "carol");
            // This puts dave straight into my block set, which gives listBlocked its single entry
            // and unblockUser something to remove.
            s.world->blocks["me"].insert("dave");
        });
    }
};

// --- The table: one row per function, the failure columns as the backend contract states them.

TEST(FriendsTable, NamesEveryFunctionWithItsFailureMapping) {
    // Short names keep each row on one line. The first column is how a failure of the main request
    // ends the call. The second, where given, does the same for the lookup request.
    constexpr auto C = OnFailure::Cleaned, P = OnFailure::Passed, N = OnFailure::NotFoundNull, A = OnFailure::Absorbed,
                   X = OnFailure::NoRequest;
    // The two columns are not in the order the requests are sent. listFriends sends its main
    // request first and the presence look-ups after it, while respondAllIncoming and
    // toggleFavorite begin with their lookup. Swapping the columns of such a row would change
    // which failure is absorbed or passed on.
    expect_rows_match(dispatch_friends::rows(), {
        {"friends:listFriends", P, A},  // lookup: the presence look-ups
        {"friends:listBlocked", P},
        {"friends:socialStats", C},
        {"friends:blockUser", C},
        {"friends:unblockUser", N},
        {"friends:sendRequest", C},
        {"friends:removeFriend", N},
        {"friends:searchPeople", P},
        {"friends:suggestPeople", C},
        {"friends:cancelRequest", C},
        {"friends:respondRequest", C},
        {"friends:respondAllIncoming", A, P},  // main: the answers; lookup: the request listing
        {"friends:toggleFavorite", C, P},      // main: the PATCH; lookup: the friend list
        {"friends:setFriendMeta", C},
        {"friends:getRelationship", X},
        {"friends:setPresenceStatus", C},
        {"friends:listIncomingRequests", P},
        {"friends:listOutgoingRequests", P},
        {"friends:countPendingIncoming", P},
        {"friends:purgeAutoAcceptedFriendshipsAsAdmin", X},
    });
}

// --- Failures of the first request, for every function, as its table row says.

const std::map<std::string, FirstRequest>& first_requests() {
    // Keyed by the bare function name, as the table rows are. Each entry holds the method, the
    // path pattern with {} for an id, and arguments that really lead to that request:
    // setFriendMeta, for example, needs a nickname here because it sends nothing when there is no
    // field to change. Role::Lookup marks the two functions whose first request belongs to the
    // lookup column. getRelationship and purgeAutoAcceptedFriendshipsAsAdmin have no entry because
    // they send no request.
    static const std::map<std::string, FirstRequest> requests = {
        {"listFriends", {"GET", "/friends", {}}},
        {"listBlocked", {"GET", "/blocks", {}}},
        {"socialStats", {"GET", "/friends/stats", {}}},
        {"blockUser", {"POST", "/blocks/{}", {{"userId", "erin"}}}},
        {"unblockUser", {"DELETE", "/blocks/{}", {{"userId", "dave"}}}},
        {"sendRequest", {"POST", "/friends/requests", {{"toUsername", "erin"}}}},
        {"removeFriend", {"DELETE", "/friends/{}", {{"friendUserId", "alice"}}}},
        {"searchPeople", {"GET", "/users/search", {{"query", "e"}}}},
        {"suggestPeople", {"GET", "/friends/suggestions", {}}},
        {"cancelRequest", {"POST", "/friends/requests/{}/decline", {{"requestId", "req2"}}}},
        {"respondRequest", {"POST", "/friends/requests/{}/accept", {{"requestId", "req1"}, {"accept", true}}}},
        {"respondAllIncoming", {"GET", "/friends/requests", {{"accept", true}}, dispatch::Role::Lookup}},
        {"toggleFavorite", {"GET", "/friends", {{"friendUserId", "alice"}}, dispatch::Role::Lookup}},
        {"setFriendMeta", {"PATCH", "/friends/{}/meta", {{"friendUserId", "alice"}, {"nickname", "x"}}}},
        {"setPresenceStatus", {"PATCH", "/users/me", {{"status", "idle"}}}},
        {"listIncomingRequests", {"GET", "/friends/requests", {}}},
        {"listOutgoingRequests", {"GET", "/friends/requests", {}}},
        {"countPendingIncoming", {"GET", "/friends/requests", {}}},
    };
    return requests;
}

// The loop runs over the dispatcher's own rows rather than over the map above, so a function added
// to the table without an entry in first_requests() fails here instead of going unchecked.
TEST_F(FriendsWorld, EveryFunctionEndsAFailedFirstRequestAsItsRowSays) {
    // The statuses cover the ones some mapping treats specially, 404 for NotFoundNull and 409 for
    // ConflictGoesOn, next to an ordinary 403, a server error, and a 400 that carries no message
    // at all.
    const std::vector<std::pair<unsigned, std::string>> refusals = {
        {403, "Forbidden"}, {404, "Gone"}, {409, "Taken"}, {400, ""}, {500, "Boom"}};
    for (const auto& row : dispatch_friends::rows()) {
        const std::string name = "friends:" + std::string(row.function);
        // Both columns have to be NoRequest before a function counts as sending nothing. One with
        // a lookup alone would still have a first request that can fail.
        if (row.main == OnFailure::NoRequest && row.lookup == OnFailure::NoRequest) {
            // Requests recorded for earlier rows would otherwise be counted against this one. The
            // outcome is ignored here, since the request cases below compare it.
            backend.clear_requests();
            (void)call(name);
            EXPECT_TRUE(backend.requests().empty()) << name;
            continue;
        }
        auto found = first_requests().find(std::string(row.function));
        // A missing entry ends the whole test, because found is dereferenced right after this and
        // the end iterator must not be.
        ASSERT_NE(found, first_requests().end()) << "no failing request listed for " << name;
        const FirstRequest& first = found->second;
        check_first_request_refusals(name, row, first, refusals);
        // Below HTTP: the reply breaks off; every mapping passes that on unchanged.
        backend.answer(first.method, first.pattern, Reply::with_mode(Reply::Mode::HeadThenClose));
        // The same arguments as for the refusals, so the call gets as far as the request whose
        // reply breaks off.
        auto broken = call(name, first.args);
        // Has to stop the test when the call succeeded, as the next lines read error(), which only
        // a failed outcome holds.
        ASSERT_FALSE(broken) << name << ": " << describe(broken);
        EXPECT_EQ(broken.error().kind, Kind::Network) << broken.error();
        // Only the prefix is compared. What follows it describes the particular read error and is
        // left open.
        EXPECT_TRUE(broken.error().text.starts_with("read failed: ")) << broken.error();
        // Scripted answers outlive a call, and several functions share a first request:
        // listFriends and toggleFavorite both begin with GET /friends. Clearing them lets the next
        // row start from the seeded world again.
        backend.clear_answers();
    }
}

// --- What each function sends, and what it answers where that is small.

class FriendsRequests : public FriendsWorld, public ::testing::WithParamInterface<RequestCase> {};

// A case lists the function, its arguments, the requests expected in order, the body sent (nullptr
// where none is expected) and the outcome. Outcomes given as {} belong to replies that the list
// and stats tests further down examine in detail. Each case gets its own fixture, so one that
// blocks erin or removes alice leaves the others untouched.
TEST_P(FriendsRequests, SendsAndAnswers) { check_request_case(GetParam()); }

// A successful reply whose value is null, which is what the functions that only change something
// answer when the change went through.
const BackendReply null_friend_reply = BackendReply::ok(nullptr);

// Rules these cases pin down: an id is percent-encoded into one path segment, so "../x" becomes
// "..%2Fx". An empty note is left out of the body, but an empty nickname is sent. Only a true
// boolean accepts a request, so "yes" declines it. setFriendMeta drops fields of the wrong type,
// such as favorite "yes" or privateNote 5, and sends nothing when no field is given. Function
// names are case-sensitive. Each list here has at most one person to look up, which keeps the
// request order fixed.
INSTANTIATE_TEST_SUITE_P(
    Functions, FriendsRequests,
    ::testing::Values(
        RequestCase{"friends:listBlocked", {}, {"GET /blocks"}, nullptr, {}},
        RequestCase{"friends:socialStats", {}, {"GET /friends/stats"}, nullptr, {}},
        RequestCase{"friends:blockUser", {{"userId", "erin"}}, {"POST /blocks/erin"}, nullptr, null_friend_reply},
        RequestCase{"friends:blockUser",
                    {{"userId", "../x"}},
                    {"POST /blocks/..%2Fx"},
                    nullptr,
                    BackendReply::error_message("User not found")},
        RequestCase{"friends:unblockUser", {{"userId", "dave"}}, {"DELETE /blocks/dave"}, nullptr, null_friend_reply},
        RequestCase{"friends:sendRequest",
                    {{"toUsername", "erin"}, {"note", ""}},
                    {"POST /friends/requests"},
                    {{"username", "erin"}},
                    null_friend_reply},
        RequestCase{"friends:sendRequest",
                    {{"toUsername", "erin"}, {"note", "hi"}},
                    {"POST /friends/requests"},
                    {{"username", "erin"}, {"note", "hi"}},
                    null_friend_reply},
        RequestCase{"friends:sendRequest",
                    {{"toUsername", "alice"}},
                    {"POST /friends/requests"},
                    nullptr,
                    BackendReply::error_message("Already friends")},
        RequestCase{"friends:removeFriend", {{"friendUserId", "alice"}}, {"DELETE /friends/alice"}, nullptr, null_friend_reply},
        RequestCase{"friends:searchPeople", {{"query", "a b&c"}}, {"GET /users/search?q=a%20b%26c"}, nullptr, {}},
        RequestCase{"friends:searchPeople", {}, {"GET /users/search?q="}, nullptr, BackendReply::ok(BackendArray{})},
        // The people the lists show without a presence are looked up, as friends are.
        RequestCase{"friends:suggestPeople", {}, {"GET /friends/suggestions", "GET /presence/erin"}, nullptr, {}},
        RequestCase{"friends:cancelRequest",
                    {{"requestId", "req2"}},
                    {"POST /friends/requests/req2/decline"},
                    nullptr,
                    null_friend_reply},
        RequestCase{"friends:respondRequest",
                    {{"requestId", "req1"}, {"accept", true}},
                    {"POST /friends/requests/req1/accept"},
                    nullptr,
                    null_friend_reply},
        RequestCase{"friends:respondRequest",
                    {{"requestId", "req1"}, {"accept", "yes"}},
                    {"POST /friends/requests/req1/decline"},
                    nullptr,
                    null_friend_reply},
        RequestCase{"friends:respondAllIncoming",
                    {{"accept", true}},
                    {"GET /friends/requests", "POST /friends/requests/req1/accept"},
                    nullptr,
                    BackendReply::ok(BackendObject{{"count", 1.0}})},
        RequestCase{"friends:toggleFavorite",
                    {{"friendUserId", "alice"}},
                    {"GET /friends", "PATCH /friends/alice/meta"},
                    {{"favorite", false}},
                    BackendReply::ok(BackendObject{{"favorite", false}})},
        RequestCase{"friends:setFriendMeta",
                    {{"friendUserId", "alice"}, {"nickname", ""}, {"favorite", true}, {"privateNote", "n"}},
                    {"PATCH /friends/alice/meta"},
                    {{"nickname", ""}, {"favorite", true}, {"privateNote", "n"}},
                    null_friend_reply},
        RequestCase{"friends:setFriendMeta",
                    {{"friendUserId", "alice"}, {"nickname", ""}, {"favorite", "yes"}, {"privateNote", 5}},
                    {"PATCH /friends/alice/meta"},
                    {{"nickname", ""}},
                    null_friend_reply},
        RequestCase{"friends:setFriendMeta", {{"friendUserId", "alice"}}, {}, nullptr, null_friend_reply},
        RequestCase{"friends:getRelationship",
                    {{"sessionToken", "tok-me"}},
                    {},
                    nullptr,
                    BackendReply::ok(BackendObject{{"relation", "none"},
                                                   {"requestId", ""},
                                                   {"nickname", ""},
                                                   {"privateNote", ""},
                                                   {"canSupportDm", false},
                                                   {"favorite", false},
                                                   {"mutualServers", BackendArray{}}})},
        RequestCase{"friends:setPresenceStatus",
                    {{"status", "dnd"}},
                    {"PATCH /users/me"},
                    {{"presence_status", "dnd"}},
                    null_friend_reply},
        RequestCase{"friends:listIncomingRequests", {}, {"GET /friends/requests", "GET /presence/bob"}, nullptr, {}},
        RequestCase{"friends:listOutgoingRequests", {}, {"GET /friends/requests"}, nullptr, {}},
        RequestCase{"friends:countPendingIncoming",
                    {},
                    {"GET /friends/requests"},
                    nullptr,
                    BackendReply::ok(BackendObject{{"count", 1.0}})},
        RequestCase{"friends:purgeAutoAcceptedFriendshipsAsAdmin",
                    {},
                    {},
                    nullptr,
                    BackendReply::error_message("Not available on this backend")},
        RequestCase{"friends:listFriends", {}, {"GET /friends", "GET /presence/alice"}, nullptr, {}},
        RequestCase{"friends:nope", {}, {}, nullptr, failed(Kind::Local, "unmapped path friends:nope")},
        RequestCase{"friends:ListFriends", {}, {}, nullptr,
                    failed(Kind::Local, "unmapped path friends:ListFriends")}));

// Calls the dispatcher directly to pass another module name. The function name is one the table
// does contain, so it can only be the module that gets the call refused.
TEST_F(FriendsWorld, OnlyTheFriendsModuleIsServed) {
    auto outcome = run(dispatch_friends::dispatch(api, "profile", "listFriends", {}));
    EXPECT_EQ(outcome, failed(Kind::Local, "unmapped path profile:listFriends"));
    // The refusal is a Local failure, decided before anything goes out to the backend.
    EXPECT_TRUE(backend.requests().empty());
}

// --- Reply shaping of the lists.

std::vector<BackendObject> objects(const client::Outcome& o) {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The test therefore runs on after a failure here, and callers check the size
    // before they index the result.
    EXPECT_TRUE(o && o->kind == BackendReply::Kind::Value) << describe(o);
    // A failed outcome has no reply to read, so it yields an empty list instead of being
    // dereferenced.
    return o ? api::value_array_items(*o) : std::vector<BackendObject>{};
}

// Each list goes through the decoder of its own record type, so a key the dispatcher writes
// differently from what the decoder reads shows up as an empty field here.
TEST_F(FriendsWorld, ListsAreReshapedForTheirRecords) {
    // The seeded friend entry takes its presence and last-seen time from this look-up. A value of
    // this size is already in milliseconds and must come through unchanged, unlike the small
    // values in PresenceIsFilledOnlyWhereMissing, which are multiplied by 1000.
    presence("alice", {{"status", "idle"}, {"last_seen_at", 1700000000000}});
    auto friends = objects(call("friends:listFriends"));
    ASSERT_EQ(friends.size(), 1u);
    const auto alice = api::decode_friend(friends[0]);
    EXPECT_EQ(alice.user_id, "alice");
    EXPECT_EQ(alice.presence, "idle");
    EXPECT_EQ(alice.last_seen_at, 1700000000000);
    EXPECT_TRUE(alice.favorite);
    EXPECT_EQ(alice.nickname, "Al");
    // The world stores only the key "a.png". The reshaped record must carry a complete URL, made
    // from the backend's base address and the files path.
    EXPECT_EQ(alice.avatar_image_url, backend.base_url() + "/files/a.png");

    // Incoming and outgoing requests come from the same GET /friends/requests reply. Finding only
    // bob here and only carol below shows that each function picks its own side of it.
    auto incoming = objects(call("friends:listIncomingRequests"));
    ASSERT_EQ(incoming.size(), 1u);
    const auto from_bob = api::decode_incoming_request(incoming[0]);
    EXPECT_EQ(from_bob.request_id, "req1");
    EXPECT_EQ(from_bob.from_user_id, "bob");
    EXPECT_EQ(from_bob.note, "hello");

    auto outgoing = objects(call("friends:listOutgoingRequests"));
    ASSERT_EQ(outgoing.size(), 1u);
    EXPECT_EQ(api::decode_outgoing_request(outgoing[0]).to_user_id, "carol");

    auto blocked = objects(call("friends:listBlocked"));
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_EQ(api::decode_user_brief(blocked[0]).user_id, "dave");

    // erin is the one person left: alice is a friend, bob and carol have requests pending with me,
    // and dave is blocked.
    auto suggested = objects(call("friends:suggestPeople"));
    ASSERT_EQ(suggested.size(), 1u);
    EXPECT_EQ(api::decode_friend_suggestion(suggested[0]).user_id, "erin");

    // The capital B still finds bob, and no other seeded name contains that letter. His result
    // also carries the relation and the id of his pending request, so that the request can be
    // answered from the search result.
    auto found = objects(call("friends:searchPeople", {{"query", "B"}}));
    ASSERT_EQ(found.size(), 1u);
    const auto bob = api::decode_people_search_result(found[0]);
    EXPECT_EQ(bob.user_id, "bob");
    EXPECT_EQ(bob.relation, "incoming");
    EXPECT_EQ(bob.incoming_request_id, "req1");
}

// Checks which wrappings of a list are understood. Where nothing usable is found the call still
// succeeds, with an empty list or a count of 0, and does not fail.
TEST_F(FriendsWorld, ListRepliesOfOtherShapes) {
    struct Case {
        const char* function;
        const char* path;
        RestValue reply;
        std::size_t entries;
    };
    // The list may be the whole reply or sit under a key such as items, friends, data, users or
    // incoming_requests, while an unknown key like other gives no entries. Entries holding a
    // person bring a presence along so that no look-up is due. The blocked list asks for none, and
    // the incoming request {"id": "r"} names no sender to look up. In the first mixed blocked list
    // only {"id": "y"} counts, as the array around x is not unwrapped.
    const std::vector<Case> cases = {
        {"listFriends", "/friends", RestValue::array({{{"user", {{"id", "x"}, {"presence", "online"}}}}}), 1},
        {"listFriends", "/friends", {{"items", RestValue::array({{{"id", "x"}, {"presence", "online"}}})}}, 1},
        {"listFriends", "/friends", {{"other", 1}}, 0},
        // Entries that are no objects are no records: skipped, never friends with empty fields.
        {"listFriends", "/friends",
         {{"friends", RestValue::array({RestValue::array({1, 2}), RestValue::array({"x"}), "y", 3, nullptr,
                                        {{"id", "x"}, {"presence", "online"}}})}},
         1},
        {"listBlocked", "/blocks", RestValue::array({RestValue::array({{{"id", "x"}}}), 7, {{"id", "y"}}}), 1},
        {"listBlocked", "/blocks", {{"data", RestValue::array({{{"id", "x"}}, {{"id", "y"}}})}}, 2},
        {"listIncomingRequests", "/friends/requests", {{"incoming_requests", RestValue::array({{{"id", "r"}}})}}, 1},
        {"listOutgoingRequests", "/friends/requests", RestValue::array({{{"id", "r"}}}), 1},
        {"countPendingIncoming", "/friends/requests", {{"outgoing", RestValue::array({1, 2})}}, 0},
        {"suggestPeople", "/friends/suggestions", {{"users", RestValue::array({{{"id", "x"}, {"presence", "idle"}}})}}, 1},
    };
    for (const auto& c : cases) {
        backend.clear_requests();
        // Consecutive cases use the same path, so the loop relies on a newer answer taking the
        // place of the older one.
        backend.answer("GET", c.path, Reply::json(c.reply));
        auto outcome = call(std::string("friends:") + c.function);
        ASSERT_TRUE(outcome && outcome->kind == BackendReply::Kind::Value) << c.function << describe(outcome);
        // countPendingIncoming answers an object with a count and the other functions an array, so
        // the shape of the reply decides how the entries are compared. Numbers in a backend value
        // are doubles, hence the cast.
        if (const auto* count = outcome->value.find("count"))
            EXPECT_EQ(*count, api::BackendValue(static_cast<double>(c.entries))) << c.reply.dump();
        else
            EXPECT_EQ(api::value_array_items(*outcome).size(), c.entries) << c.reply.dump();
        EXPECT_EQ(backend.requests().size(), 1u) << c.function << ": no presence look-up when none is lacking";
    }
}

// Suggestions, search results and incoming requests come without a presence from this backend:
// each person's is looked up, so someone online shows as online, and someone whose presence
// nobody knows shows as offline; a presence the reply brings is kept and not looked up.
TEST_F(FriendsWorld, PeopleListsTakeThePresenceTheyLack) {
    // Only x has a presence to be found. y is neither scripted here nor seeded, so the look-up for
    // y comes back with nothing usable and the record has to read offline.
    presence("x", {{"status", "online"}, {"last_seen_at", 1}});
    struct Case {
        const char* function;
        const char* path;
        RestValue reply;
        const char* id_key;
        std::vector<std::pair<std::string, std::string>> presences;  // user id, presence
        std::size_t lookups;
    };
    // The person sits in a different place each time: the entry itself for suggestions, under user
    // for search results, under from for requests. In the first case three people need only two
    // look-ups, because z already says dnd, which makes three requests in all with the list
    // itself.
    const std::vector<Case> cases = {
        {"suggestPeople", "/friends/suggestions",
         {{"users", RestValue::array({{{"id", "x"}}, {{"id", "y"}}, {{"id", "z"}, {"presence", "dnd"}}})}}, "userId",
         {{"x", "online"}, {"y", "offline"}, {"z", "dnd"}}, 2},
        {"searchPeople", "/users/search",
         {{"users", RestValue::array({{{"user", {{"id", "x"}}}}, {{"user", {{"id", "y"}}}}})}}, "userId",
         {{"x", "online"}, {"y", "offline"}}, 2},
        {"listIncomingRequests", "/friends/requests",
         {{"incoming", RestValue::array({{{"id", "r1"}, {"from", {{"id", "x"}}}}, {{"id", "r2"}, {"from", {{"id", "y"}}}}})}},
         "fromUserId", {{"x", "online"}, {"y", "offline"}}, 2},
    };
    for (const auto& c : cases) {
        backend.clear_requests();
        backend.answer("GET", c.path, Reply::json(c.reply));
        // Only searchPeople has a use for the query. Passing it to all three keeps the loop free
        // of a special case.
        auto outcome = call(std::string("friends:") + c.function, {{"query", "xy"}});
        ASSERT_TRUE(outcome && outcome->kind == BackendReply::Kind::Value) << c.function << describe(outcome);
        const auto records = objects(outcome);
        ASSERT_EQ(records.size(), c.presences.size()) << c.function;
        // Presences are compared by position, so a look-up result written to the wrong person
        // fails even when the set of presences is right.
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(api::value_text(records[i], c.id_key), c.presences[i].first) << c.function;
            EXPECT_EQ(api::value_text(records[i], "presence"), c.presences[i].second) << c.function << " " << i;
        }
        // One request for the list plus one for each person who lacks a presence. A higher number
        // would mean that a presence the reply brought was looked up again.
        EXPECT_EQ(backend.requests().size(), 1 + c.lookups) << c.function;
    }

    // The suggestions the friends page keeps, read as their reply streams in, as well.
    backend.clear_requests();
    backend.answer("GET", "/friends/suggestions", Reply::json(cases[0].reply));
    // This path returns typed suggestions instead of a backend reply. Feeding it the first case
    // again holds it to the same presences, in the same order, and to the same number of look-ups.
    const auto read = run(dispatch_friends::fetch_suggestions(api));
    ASSERT_TRUE(read);
    std::vector<std::pair<std::string, std::string>> presences;
    for (const auto& s : *read) presences.emplace_back(s.user_id, s.presence);
    EXPECT_EQ(presences, cases[0].presences);
    EXPECT_EQ(backend.requests().size(), 1 + cases[0].lookups);
}

// Replies no float or stack can hold end the call with the reader's failure, never an
// exception or a crash of the worker that reads them.
TEST_F(FriendsWorld, UnreadableRepliesEndTheCallAsBadJson) {
    // The brackets are balanced, so the text is well-formed JSON and nothing but its depth can be
    // the reason it is refused.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // A double ends near 1.8e308, so 1e400 and -1e309 both overflow. The first sits inside an
    // entry and the second where the list belongs, and either way the reader fails before any
    // reshaping starts. The third body goes far past the limit of 128 levels that its failure text
    // names.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"friends":[{"user_id":"x","since":1e400}]})", "bad json: number overflow parsing '1e400'"},
        {R"({"friends":-1e309})", "bad json: number overflow parsing '-1e309'"},
        {R"({"friends":)" + deep + "}", "bad json: nested deeper than 128 levels"},
    };
    for (const auto& [body, failure] : cases) {
        // Sent as raw text, because a JSON value built in the test could not hold these numbers.
        backend.answer("GET", "/friends", Reply::text(200, body, "application/json"));
        // The deep body is over 200,000 characters long, so a failing check prints only its
        // beginning.
        EXPECT_EQ(call("friends:listFriends"), failed(Kind::BadReply, failure)) << body.substr(0, 60);
    }
}

TEST_F(FriendsWorld, SocialStatsReadsNumbersAndNumericTexts) {
    // The expected numbers stand in the order total, online, incoming, outgoing. Keys are accepted
    // in snake_case and camelCase. The text "2" counts as 2, while "x" and missing fields give 0,
    // and 1.5 is kept without rounding.
    const std::vector<std::pair<RestValue, std::array<double, 4>>> cases = {
        {{{"friends_total", 3}, {"friendsOnline", "2"}}, {3, 2, 0, 0}},
        {{{"incoming_pending", 1.5}, {"outgoingPending", 4}, {"friends_total", "x"}}, {0, 0, 1.5, 4}},
        {nullptr, {0, 0, 0, 0}},
    };
    for (const auto& [reply, counts] : cases) {
        // The null case stands for a reply with status 200 and an empty body, which must read as
        // four zeros and not as a failure.
        backend.answer("GET", "/friends/stats", reply.is_null() ? Reply::text(200, "") : Reply::json(reply));
        EXPECT_EQ(call("friends:socialStats"), BackendReply::ok(BackendObject{{"friendsTotal", counts[0]},
                                                                            {"friendsOnline", counts[1]},
                                                                            {"incomingPending", counts[2]},
                                                                            {"outgoingPending", counts[3]}}))
            << reply.dump();
    }
    // Without the scripted replies the backend answers from the seeded world: one friend, who is
    // online once her presence is set, bob's request coming in and the one to carol going out.
    backend.clear_answers();
    presence("alice", {{"status", "online"}});
    EXPECT_EQ(call("friends:socialStats"), BackendReply::ok(BackendObject{{"friendsTotal", 1.0},
                                                                        {"friendsOnline", 1.0},
                                                                        {"incomingPending", 1.0},
                                                                        {"outgoingPending", 1.0}}));
}

// --- Presence completion of the friend list.

TEST_F(FriendsWorld, PresenceIsFilledOnlyWhereMissing) {
    // An entry is looked up when its presence or its last-seen time is absent, and the result
    // fills only the absent field. u1 is asked for although its empty presence stays, because
    // last_seen_at is lacking.
    backend.answer("GET", "/friends",
                   Reply::json({{"friends",
                                 RestValue::array({
                                     {{"user", {{"id", "u1"}, {"presence", ""}}}},                  // kept empty
                                     {{"friend", {{"id", "u2"}, {"last_seen_at", 5}}}},            // presence filled
                                     {{"user", {{"id", "u3"}}}},                                   // both filled
                                     {{"user", {{"id", "u4"}}}},                                   // look-up fails
                                     {{"user_id", "u5"}, {"user", "not an object"}},               // the entry is the subject
                                 })}}));
    // u4 is left out on purpose, so its look-up fails. u3 and u5 get a presence without a
    // last-seen time, which has to end up as 0.
    presence("u1", {{"status", "online"}, {"last_seen_at", 1}});
    presence("u2", {{"status", "dnd"}, {"last_seen_at", 2}});
    presence("u3", {{"status", "idle"}});
    presence("u5", {{"status", "online"}});
    auto friends = objects(call("friends:listFriends"));
    // The look-ups may overlap, so their order is not fixed. A multiset ignores the order but
    // still notices a person who was asked for twice.
    std::multiset<std::string> looked_up;
    for (const auto& target : sent()) looked_up.insert(target);
    EXPECT_EQ(looked_up, (std::multiset<std::string>{"GET /friends", "GET /presence/u1", "GET /presence/u2",
                                                     "GET /presence/u3", "GET /presence/u4", "GET /presence/u5"}));
    ASSERT_EQ(friends.size(), 5u);
    struct Want {
        std::string id, presence;
        std::int64_t last_seen;
    };
    // u2 keeps its own 5 rather than the 2 from the look-up. u4 stays in the list with an empty
    // presence, since a failed look-up is absorbed here. The friend list does not turn that into
    // offline, as the people lists above do.
    const std::vector<Want> want = {{"u1", "", 1}, {"u2", "dnd", 5}, {"u3", "idle", 0}, {"u4", "", 0}, {"u5", "online", 0}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto f = api::decode_friend(friends[i]);
        EXPECT_EQ(f.user_id, want[i].id);
        // Read from the raw object, because at() also requires the key to be there, even for u1
        // and u4 whose presence is empty.
        EXPECT_EQ(friends[i].at("presence"), api::BackendValue(want[i].presence)) << want[i].id;
        // Small times are seconds and are decoded to milliseconds, so 1 becomes 1000 and 5 becomes
        // 5000. A 0 means no time is known and stays 0.
        EXPECT_EQ(f.last_seen_at, want[i].last_seen * (want[i].last_seen ? 1000 : 1)) << want[i].id;
    }
}

// Built on the plain harness, since alice from FriendsWorld would add a friend to the list and a
// look-up to the count.
TEST_F(SocialHarness, PresenceLookupsOfALongListAreBoundedAndMatchedByPosition) {
    constexpr int count = 30;
    // count can be read in this lambda without a capture only because it is constexpr.
    seed([](fixtures::SocialState& s) {
        for (int i = 0; i < count; ++i) {
            const std::string id = "f" + std::to_string(i);
            s.add_user(id, id);
            s.befriend("me", id);
        }
    });
    // Every friend gets a status of their own, so two look-up results that change places cannot go
    // unnoticed.
    for (int i = 0; i < count; ++i) presence("f" + std::to_string(i), {{"status", "status-" + std::to_string(i)}});
    auto friends = objects(call("friends:listFriends"));
    ASSERT_EQ(friends.size(), static_cast<std::size_t>(count));
    for (const auto& f : friends) {
        const std::string id = api::decode_friend(f).user_id;
        // Dropping the leading f gives back the number: f17 must show status-17.
        EXPECT_EQ(f.at("presence"), api::BackendValue("status-" + id.substr(1))) << id;
    }
    // Collects the distinct connections that carried look-ups. The request for the list itself is
    // left out by the path check below.
    std::set<std::uint64_t> connections;
    std::size_t lookups = 0;
    for (const auto& r : backend.requests())
        if (r.target.starts_with("/presence/")) {
            ++lookups;
            connections.insert(r.connection);
        }
    // Each of the 30 friends is looked up once. The bound limits how many run at a time, not how
    // many people get a presence.
    EXPECT_EQ(lookups, static_cast<std::size_t>(count));
    // Each connection carries one request at a time, so the connections opened bound what was in flight.
    EXPECT_LE(connections.size(), client::presence_lookups_in_flight);
}

// --- The functions of several requests.

TEST_F(FriendsWorld, ToggleFavoriteOfSomeoneNotInTheListStarsAndMapsThePatchFailure) {
    // erin is missing from the fetched list, so she counts as not starred and the toggle sends
    // favorite true. The backend is left to decide whether she may be starred at all.
    auto outcome = call("friends:toggleFavorite", {{"friendUserId", "erin"}});
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET /friends", "PATCH /friends/erin/meta"}));
    EXPECT_EQ(last_body(), (RestValue{{"favorite", true}}));
    EXPECT_EQ(outcome, BackendReply::error_message("Not friends"));  // the PATCH is Cleaned

    // alice is in the list, so the lookup succeeds and only the PATCH fails. A 503 stays a failure
    // with its status, unlike the refusal above, which became an error reply.
    backend.answer("PATCH", "/friends/{}/meta", Reply::json({{"error", "down"}}, 503));
    EXPECT_EQ(call("friends:toggleFavorite", {{"friendUserId", "alice"}}), refused_with(503, "down"));
}

TEST_F(FriendsWorld, RespondAllIncomingCountsOnlyAnsweredRequests) {
    // The first entry has no id. The second has an empty id, which is taken as it is, so its
    // request_id is not tried and "hidden" must never be sent. The last two show the other
    // accepted spellings of the key.
    backend.answer("GET", "/friends/requests",
                   Reply::json({{"incoming", RestValue::array({{{"note", "no id"}},
                                                               {{"id", ""}, {"request_id", "hidden"}},
                                                               {{"request_id", "r1"}},
                                                               {{"requestId", "r2"}}})}}));
    // The refused answer to r1 is absorbed: the function goes on to r2, and r1 is left out of the
    // count. Two requests are answered and one succeeds, so the count is 1.
    backend.answer("POST", "/friends/requests/r1/decline", Reply::json({{"error", "gone"}}, 404));
    backend.answer("POST", "/friends/requests/r2/decline", Reply::json({{"ok", true}}));
    EXPECT_EQ(call("friends:respondAllIncoming", {{"accept", false}}),
              BackendReply::ok(BackendObject{{"count", 1.0}}));
    // Compared as a vector, so the answers must go out one after another in list order, with
    // nothing sent for the two entries without a usable id.
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET /friends/requests", "POST /friends/requests/r1/decline",
                                                "POST /friends/requests/r2/decline"}));
}

// Follows one change through several calls on the same world, with no scripted lists: bob's
// request is accepted, after which he must appear among the friends and be gone from the incoming
// requests.
TEST_F(FriendsWorld, AcceptingMakesFriendsOnTheBackend) {
    ASSERT_EQ(call("friends:respondAllIncoming", {{"accept", true}}), BackendReply::ok(BackendObject{{"count", 1.0}}));
    presence("alice", {{"status", "online"}});
    presence("bob", {{"status", "online"}});
    // A set, because the order in which the backend lists the two friends does not matter here.
    std::set<std::string> ids;
    for (const auto& f : objects(call("friends:listFriends"))) ids.insert(api::decode_friend(f).user_id);
    EXPECT_EQ(ids, (std::set<std::string>{"alice", "bob"}));
    EXPECT_TRUE(objects(call("friends:listIncomingRequests")).empty());
}

// settle() turns a failure into the outcome that ends the call, or into nothing when the function
// should carry on. It needs no backend, so the mappings are tried on failures built by hand.
TEST(FailureMapping, ConflictAndAbsorbedLeaveTheFunctionGoingOn) {
    // Builds a failure with the status repeated in its text, so 500 and "x" give "500: x", and
    // with the kind that belongs to that status.
    auto refusal = [](unsigned status, std::string message) {
        return client::RestFailure{status, std::to_string(status) + ": " + message, message,
                                   client::refusal_kind(status)};
    };
    EXPECT_FALSE(dispatch::settle(OnFailure::Absorbed, refusal(500, "x")).has_value());
    EXPECT_FALSE(dispatch::settle(OnFailure::ConflictGoesOn, refusal(409, "exists")).has_value());
    // Only the 409 lets the function go on. Any other refusal under this mapping, here a 403, ends
    // the call with the backend's message as an error reply.
    EXPECT_EQ(dispatch::settle(OnFailure::ConflictGoesOn, refusal(403, "no")),
              std::optional<client::Outcome>(BackendReply::error_message("no")));
    // A 404 is told by its status, not by digits in the text.
    EXPECT_EQ(dispatch::settle(OnFailure::NotFoundNull, client::RestFailure{0, "request failed: 404", "", Kind::Network}),
              std::optional<client::Outcome>(failed(Kind::Network, "request failed: 404")));
}

}  // namespace
}  // namespace quorvane::testing
