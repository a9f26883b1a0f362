// The profile dispatcher (profile and groupKeys) over real HTTP against the loopback backend.
#include <chrono>
#include <map>

#include <gtest/gtest.h>

#include "net/dispatch/profile/dispatch_profile.hpp"
#include "net/dispatch/rows_harness.hpp"
#include "records/user_records.hpp"
#include "records/value/value_readers.hpp"
#include "net/dispatch/social_harness.hpp"

namespace quorvane::testing {
namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;
using api::RestValue;
using dispatch::OnFailure;
using fixtures::Reply;

// Wall-clock milliseconds since the Unix epoch, the same unit as `last_seen_at`. The tests use it
// to bracket a time taken during a call and to make a presence record look fresh.
std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// me; alice a friend; bob asked me, I asked carol; erin a stranger; a group "g1" of me, alice and
// bob with public keys for me and alice.
class ProfileWorld : public SocialHarness {
protected:
    // Runs for each test anew, so a test may overwrite answers or publish keys without touching
    // the next one. The order of the two `request` calls matters: bob's goes in first and carol's
    // second, and a later test expects the ids `req1` and `req2` for them.
    ProfileWorld() {
        seed([](fixtures::SocialState& s) {
            s.world->users["me"]["public_key"] = "PK-me";
            // The two storage keys differ in form on purpose: `a.png` is bare and `/files/b.png`
            // already carries the folder. The friend card must turn both into a URL under
            // `/files/`, without doubling the prefix.
            s.add_user("alice", "alice", "tok-alice",
                       {{"display_name", "Alice A"}, {"role", "admin"}, {"public_key", "PK-alice"},
                        {"avatar_storage_key", "a.png"}, {"profile_banner_storage_key", "/files/b.png"},
                        {"bio", "hi"}, {"status_message", "busy"}, {"avatar_color", "#123"}});
            // bob needs a token because a test later switches the session to him. He has no public
            // key, so the member key list must still name him, with an empty `publicKey`.
            s.add_user("bob", "bob", "tok-bob");
            s.add_user("carol", "carol");
            s.add_user("erin", "erin", "", {{"display_name", "Erin"}});
            s.befriend("me", "alice");
            s.world->friends["me"]["alice"].meta = {{"favorite", true}, {"nickname", "Al"}, {"private_note", "n"}};
            s.request("bob", "me");
            s.request("me", "carol");
            // carol stays out of `g1`, which is what makes the backend refuse a package for her.
            // The `dm` conversation is of kind `direct`, and its member key list must come back
            // empty although both members have public keys.
            s.world->conversations.push_back({"g1", "group", "", {"me", "alice", "bob"}, 0, {}, 0});
            s.world->conversations.push_back({"dm", "direct", "", {"me", "alice"}, 0, {}, 1});
        });
    }

    // Builds the arguments for publishing to or sharing with `g1`. Each sealed key spells out its
    // batch and its receiver, so `packages({"alice"}, "first")` yields `first-alice` and a later
    // read shows whose batch was stored. No `epoch` is passed, so the publishing tests expect
    // epoch 1.
    BackendObject packages(std::initializer_list<const char*> users, const std::string& key = "K") {
        BackendArray items;
        for (const char* u : users) {
            BackendObject package;
            package["userId"] = std::string(u);
            package["sealedKey"] = key + "-" + u;
            package["ephPublicKey"] = std::string("E");
            items.emplace_back(std::move(package));
        }
        return BackendObject{{"conversationId", "g1"}, {"packages", std::move(items)}};
    }
};

TEST(ProfileTable, NamesEveryFunctionWithItsFailureMapping) {
    // The second column is the main request's mapping and the third the lookup's; a row without a
    // third column expects `NoRequest` there. Rows are compared by position, so a new function
    // must be entered at the same place as in the dispatcher's table.
    constexpr auto C = OnFailure::Cleaned, P = OnFailure::Passed, A = OnFailure::Absorbed, X = OnFailure::NoRequest;
    expect_rows_match(dispatch_profile::rows(), {
        {"profile:getProfile", P, A},  // main: the own user; lookup: friends, requests, presence
        {"profile:search", P},
        {"profile:setPublicKey", C},
        {"profile:updateProfile", C},
        {"profile:setAvatarImage", C},
        {"profile:removeAvatarImage", P},
        {"profile:generateAvatarUploadUrl", X},
        {"groupKeys:myPackage", OnFailure::NotFoundNullPassed},
        {"groupKeys:publishPackages", OnFailure::ConflictGoesOn},
        {"groupKeys:shareWithMembers", A, P},  // main: the PUTs; lookup: the conversation
        {"groupKeys:listMemberPublicKeys", P},
    });
}

// Walks the dispatcher's own table rather than the map below, so a row can't be left out
// unnoticed. For each row the first request it sends is refused in several ways, and the outcome
// is checked against the row's failure columns.
TEST_F(ProfileWorld, EveryFunctionEndsAFailedFirstRequestAsItsRowSays) {
    // Publishing with an empty package list answers without sending anything, so at least one
    // package object is needed for there to be a request to refuse.
    const BackendArray one_package = {BackendObject{{"userId", "me"}, {"sealedKey", "s"}, {"ephPublicKey", "e"}}};
    const std::map<std::string, FirstRequest> first_requests = {
        {"profile:getProfile", {"GET", "/users/me", {{"userId", "alice"}}}},
        {"profile:search", {"GET", "/users/search", {{"query", "a"}}}},
        {"profile:setPublicKey", {"PATCH", "/users/me", {{"publicKey", "k"}}}},
        {"profile:updateProfile", {"PATCH", "/users/me", {{"bio", "b"}}}},
        {"profile:setAvatarImage", {"PATCH", "/users/me", {{"storageId", "s"}}}},
        {"profile:removeAvatarImage", {"PATCH", "/users/me", {}}},
        {"groupKeys:myPackage", {"GET", "/conversations/{}/key-packages", {{"conversationId", "g1"}}}},
        {"groupKeys:publishPackages",
         {"PUT", "/conversations/{}/key-packages", {{"conversationId", "g1"}, {"packages", one_package}}}},
        {"groupKeys:shareWithMembers", {"GET", "/conversations/{}", {{"conversationId", "g1"}}, dispatch::Role::Lookup}},
        {"groupKeys:listMemberPublicKeys", {"GET", "/conversations/{}", {{"conversationId", "g1"}}}},
    };
    // Status and error text of each refusal. The 400 has an empty text, which covers a refusal
    // that brings no message of its own.
    const std::vector<std::pair<unsigned, std::string>> refusals = {
        {403, "Forbidden"}, {404, "Gone"}, {400, ""}, {500, "Boom"}};
    for (const auto& row : dispatch_profile::rows()) {
        const std::string name = std::string(row.module) + ":" + std::string(row.function);
        // A row with `NoRequest` in both columns has nothing that could be refused. It must answer
        // its fixed message and leave the request log empty, which is why the log is cleared just
        // before the call.
        if (row.main == OnFailure::NoRequest && row.lookup == OnFailure::NoRequest) {
            backend.clear_requests();
            EXPECT_EQ(call(name), BackendReply::error_message("Avatar upload is handled internally now")) << name;
            EXPECT_TRUE(backend.requests().empty()) << name;
            continue;
        }
        auto found = first_requests.find(name);
        // Ends the whole test when a row has no entry in `first_requests`, because the iterator is
        // dereferenced right after. Whoever adds a function to the table has to add its first
        // request here too.
        ASSERT_NE(found, first_requests.end()) << "no failing request listed for " << name;
        check_first_request_refusals(name, row, found->second, refusals);
    }
}

// --- What each function sends and answers.

class ProfileRequests : public ProfileWorld, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(ProfileRequests, SendsAndAnswers) { check_request_case(GetParam()); }

const BackendReply null_profile_reply = BackendReply::ok(nullptr);

// Each case gives the call, its arguments, the requests expected, the body and the answer. A value
// of the wrong type counts as missing: `query` 5 falls back to `q`, `displayName` 3 is sent as an
// empty text, and epoch `"3"` becomes 1. A fractional epoch is cut only in the body: 2.7 sends 2
// but answers 2.7. An empty list or a text as `packages` is an error, while a list holding no
// objects answers `created` false with no request. In the search text, space, slash and both UTF-8
// bytes of é are escaped; `-._~` stay.
INSTANTIATE_TEST_SUITE_P(
    Functions, ProfileRequests,
    ::testing::Values(
        RequestCase{"profile:search", {{"query", "a b/é-._~"}}, {"GET /users/search?q=a%20b%2F%C3%A9-._~"}, nullptr, {}},
        RequestCase{"profile:search", {{"query", 5}, {"q", "ERIN"}}, {"GET /users/search?q=ERIN"}, nullptr,
                    BackendReply::ok(BackendArray{BackendObject{{"userId", "erin"},
                                                                {"username", "erin"},
                                                                {"displayName", "Erin"},
                                                                {"avatarColor", ""},
                                                                {"avatarImageUrl", ""}}})},
        RequestCase{"profile:search", {}, {"GET /users/search?q="}, nullptr, BackendReply::ok(BackendArray{})},
        RequestCase{"profile:setPublicKey", {{"publicKey", "PK"}}, {"PATCH /users/me"}, {{"public_key", "PK"}},
                    null_profile_reply},
        RequestCase{"profile:updateProfile",
                    {{"bio", "b"}, {"displayName", 3}},
                    {"PATCH /users/me"},
                    {{"display_name", ""}, {"status_message", ""}, {"bio", "b"}, {"avatar_color", ""}},
                    null_profile_reply},
        RequestCase{"profile:removeAvatarImage", {}, {"PATCH /users/me"}, {{"avatar_storage_key", nullptr}},
                    null_profile_reply},
        RequestCase{"profile:setAvatarImage",
                    {{"avatarStorageId", 7}, {"storageId", "files/k1"}},
                    {"PATCH /users/me"},
                    {{"avatar_storage_key", "files/k1"}},
                    {}},
        RequestCase{"profile:setAvatarImage", {}, {"PATCH /users/me"}, {{"avatar_storage_key", ""}},
                    BackendReply::ok("")},
        RequestCase{"profile:setAvatarImage",
                    {{"avatarStorageId", "https://cdn.example/x.png"}},
                    {"PATCH /users/me"},
                    nullptr,
                    BackendReply::ok("https://cdn.example/x.png")},
        RequestCase{"profile:nope", {}, {}, nullptr, failed(Kind::Local, "unmapped path profile:nope")},
        RequestCase{"groupKeys:getProfile", {}, {}, nullptr,
                    failed(Kind::Local, "unmapped path groupKeys:getProfile")},
        RequestCase{"groupKeys:myPackage", {}, {"GET /conversations//key-packages"}, nullptr, {}},
        RequestCase{"groupKeys:publishPackages",
                    {{"conversationId", "g1"}, {"packages", BackendArray{}}},
                    {},
                    nullptr,
                    BackendReply::error_message("No key packages")},
        RequestCase{"groupKeys:publishPackages",
                    {{"conversationId", "g1"}, {"packages", "x"}},
                    {},
                    nullptr,
                    BackendReply::error_message("No key packages")},
        // Nothing was published, so nothing was created.
        RequestCase{"groupKeys:publishPackages",
                    {{"conversationId", "g1"}, {"packages", BackendArray{1, 2}}},
                    {},
                    nullptr,
                    BackendReply::ok(BackendObject{{"epoch", 1.0}, {"created", false}})},
        RequestCase{"groupKeys:publishPackages",
                    {{"conversationId", "g1"}, {"epoch", "3"}, {"packages", BackendArray{BackendObject{{"userId", "me"}}}}},
                    {"PUT /conversations/g1/key-packages"},
                    {{"epoch", 1}, {"userId", "me"}, {"sealedKey", ""}, {"ephPublicKey", ""}},
                    BackendReply::ok(BackendObject{{"epoch", 1.0}, {"created", true}})},
        RequestCase{"groupKeys:publishPackages",
                    {{"conversationId", "g1"}, {"epoch", 2.7}, {"packages", BackendArray{BackendObject{
                        {"userId", "bob"}, {"sealedKey", "s"}, {"ephPublicKey", 4}}}}},
                    {"PUT /conversations/g1/key-packages"},
                    {{"epoch", 2}, {"userId", "bob"}, {"sealedKey", "s"}, {"ephPublicKey", ""}},
                    BackendReply::ok(BackendObject{{"epoch", 2.7}, {"created", true}})},
        RequestCase{"groupKeys:shareWithMembers",
                    {{"conversationId", "g1"}, {"packages", BackendArray{BackendObject{{"userId", "bob"}}}}},
                    {"GET /conversations/g1"},
                    nullptr,
                    BackendReply::error_message("No group key yet — bootstrap first")},
        RequestCase{"groupKeys:listMemberPublicKeys",
                    {{"conversationId", "g1"}, {"sessionToken", "tok-me"}},
                    {"GET /conversations/g1"},
                    nullptr,
                    BackendReply::ok(BackendObject{
                        {"epoch", 0.0},
                        {"members", BackendArray{BackendObject{{"userId", "me"}, {"publicKey", "PK-me"}},
                                                 BackendObject{{"userId", "alice"}, {"publicKey", "PK-alice"}},
                                                 BackendObject{{"userId", "bob"}, {"publicKey", ""}}}}})},
        RequestCase{"groupKeys:listMemberPublicKeys",
                    {{"conversationId", "dm"}},
                    {"GET /conversations/dm"},
                    nullptr,
                    BackendReply::ok(BackendObject{{"epoch", 0.0}, {"members", BackendArray{}}})}));

// --- The profile card.

api::UserProfile card(const client::Outcome& outcome) {
    // A non-fatal check, since the fatal gtest assertions can't be used in a function that returns
    // a value. The next line therefore has to leave early itself, or the missing outcome would be
    // dereferenced.
    EXPECT_TRUE(outcome && outcome->kind == BackendReply::Kind::Value) << describe(outcome);
    if (!outcome) return {};
    EXPECT_EQ(outcome->value.as_object()->size(), 21u);  // every member, always
    auto decoded = api::decode_user_profile(*outcome);
    // A card that can't be decoded turns into a default profile, so the caller's field checks run
    // against default values.
    return decoded ? *decoded : api::UserProfile{};
}

// The answer to setting the avatar and the card read afterwards must agree on the URL. The second
// call fetches the own user again, so it also shows that the key was stored by the first.
TEST_F(ProfileWorld, AvatarKeyBecomesAFileUrl) {
    EXPECT_EQ(call("profile:setAvatarImage", {{"avatarStorageId", "/files/k9"}}),
              BackendReply::ok(backend.base_url() + "/files/k9"));
    EXPECT_EQ(card(call("profile:getProfile", {{"userId", "me"}})).avatar_image_url, backend.base_url() + "/files/k9");
}

// When the target is the own id, the answer to `/users/me` holds all the card needs, so friends,
// pending requests and presence must not be fetched.
TEST_F(ProfileWorld, OwnCardNeedsOneRequest) {
    struct Case {
        RestValue own;
        std::string presence;
        bool staff;
    };
    // Owner and admin count as staff, a moderator does not. The own status is shown as stored, so
    // `invisible` stays visible to oneself, whereas `card_presence` turns it into `offline`. An
    // empty status reads as `online`.
    const std::vector<Case> cases = {
        {{{"role", "owner"}, {"presence_status", "dnd"}}, "dnd", true},
        {{{"role", "moderator"}, {"presence_status", "invisible"}}, "invisible", false},
        {{{"role", "admin"}, {"presence_status", ""}, {"activity", "chess"}}, "online", true},
    };
    for (const auto& c : cases) {
        RestValue own = c.own;
        // The id has to equal the `userId` asked for below; that match is what makes the card the
        // own one.
        own["id"] = "me";
        own["username"] = "me";
        backend.answer("GET", "/users/me", Reply::json({{"user", own}}));
        backend.clear_requests();
        // Read before the call so that `last_seen_at` can be pinned between two clock readings.
        // The faked user carries no last-seen time, so the card has to be stamped with the current
        // time while the call runs.
        const auto before = now_ms();
        const auto p = card(call("profile:getProfile", {{"userId", "me"}}));
        EXPECT_EQ(sent(), (std::vector<std::string>{"GET /users/me"}));
        EXPECT_EQ(p.relation, "self");
        EXPECT_EQ(p.presence, c.presence);
        EXPECT_EQ(p.is_staff, c.staff);
        EXPECT_EQ(p.can_support_dm, c.staff);
        EXPECT_EQ(p.activity, own.value("activity", ""));
        EXPECT_GE(p.last_seen_at, before);
        EXPECT_LE(p.last_seen_at, now_ms());
    }
}

TEST_F(ProfileWorld, AnEmptyTargetIsNeverTheOwnProfile) {
    // The faked own user has no id and the call names no target, so both ids are empty. A plain
    // comparison of the two would match and give `self`; the card must instead go through the full
    // chain of lookups, ending at `/presence/` with an empty id.
    backend.answer("GET", "/users/me", Reply::json({{"user", {{"username", "nameless"}}}}));
    const auto p = card(call("profile:getProfile", {}));
    EXPECT_EQ(p.relation, "none");
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET /users/me", "GET /friends", "GET /friends/requests",
                                                "GET /presence/"}));
}

TEST_F(ProfileWorld, FriendCardComesFromTheFriendList) {
    presence("alice", {{"status", "idle"}, {"last_seen_at", 1000}, {"custom_activity", "reading"}});
    const auto p = card(call("profile:getProfile", {{"userId", "alice"}}));
    // A hit in the friend list settles the relation, so `/friends/requests` is skipped and three
    // requests are enough.
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET /users/me", "GET /friends", "GET /presence/alice"}));
    EXPECT_EQ(p.relation, "friends");
    EXPECT_TRUE(p.is_friend);
    EXPECT_TRUE(p.is_staff);
    EXPECT_TRUE(p.can_support_dm);
    EXPECT_EQ(p.request_id, "");
    EXPECT_EQ(p.display_name, "Alice A");
    EXPECT_EQ(p.avatar_image_url, backend.base_url() + "/files/a.png");
    EXPECT_EQ(p.profile_banner_url, backend.base_url() + "/files/b.png");
    EXPECT_EQ(p.bio, "hi");
    EXPECT_EQ(p.status_message, "busy");
    EXPECT_EQ(p.avatar_color, "#123");
    EXPECT_TRUE(p.favorite);
    EXPECT_EQ(p.nickname, "Al");
    EXPECT_EQ(p.private_note, "n");
    // The last sign of life, 1000 ms after the epoch, is decades old, yet `idle` is kept: the age
    // limit applies to statuses that read as online, not to this one. The activity comes from
    // `custom_activity`.
    EXPECT_EQ(p.presence, "idle");
    EXPECT_EQ(p.last_seen_at, 1000);
    EXPECT_EQ(p.activity, "reading");
}

TEST_F(ProfileWorld, OtherCardsTakeTheirRelationFromPendingRequests) {
    struct Case {
        std::string user;
        std::string relation;
        std::string request_id;
    };
    // None of the three is in the friend list, so the pending requests have to be fetched as well,
    // which makes four requests a card. A direction of `none` goes with an empty request id.
    for (const auto& c : std::vector<Case>{{"bob", "incoming", "req1"}, {"carol", "outgoing", "req2"}, {"erin", "none", ""}}) {
        backend.clear_requests();
        const auto p = card(call("profile:getProfile", {{"userId", c.user}}));
        EXPECT_EQ(p.relation, c.relation) << c.user;
        EXPECT_EQ(p.request_id, c.request_id) << c.user;
        EXPECT_FALSE(p.is_friend);
        EXPECT_EQ(p.username, "") << "names come only from the friend list";
        EXPECT_EQ(p.presence, "offline") << "no presence record";
        EXPECT_EQ(sent().size(), 4u);
    }
    // Named in an outgoing and an incoming request: the outgoing one wins.
    backend.answer("GET", "/friends/requests",
                   Reply::json({{"incoming", RestValue::array({{{"id", "in"}, {"from_user_id", "zed"}}})},
                                {"outgoing", RestValue::array({{{"id", "out"}, {"to_user", {{"id", "zed"}}}}})}}));
    // zed is not among the seeded users, so the relation can come only from the faked lists. The
    // outgoing entry holds the id nested under `to_user`, and it must be found there.
    const auto both = card(call("profile:getProfile", {{"userId", "zed"}}));
    EXPECT_EQ(both.relation, "outgoing");
    EXPECT_EQ(both.request_id, "out");
}

TEST_F(ProfileWorld, FailuresAfterTheOwnUserLeaveTheirPartEmpty) {
    presence("erin", {{"status", "online"}, {"last_seen_at", now_ms()}, {"activity", "x"}});
    // Shows first that a working presence lookup gives `online`. Without this, the `offline`
    // further down could not be told from a lookup that never works.
    EXPECT_EQ(card(call("profile:getProfile", {{"userId", "erin"}})).presence, "online");
    for (const char* path : {"/friends", "/friends/requests", "/presence/{}"})
        backend.answer("GET", path, Reply::json({{"error", "down"}}, 500));
    // alice is a friend and would get `friends` if the list could be read. With all three lookups
    // answering 500, the card is still delivered from the successful `/users/me`, with relation
    // `none`, presence `offline`, time 0 and no activity.
    const auto p = card(call("profile:getProfile", {{"userId", "alice"}}));
    EXPECT_EQ(p.relation, "none");
    EXPECT_EQ(p.presence, "offline");
    EXPECT_EQ(p.last_seen_at, 0);
    EXPECT_EQ(p.activity, "");
}

TEST(CardPresence, FollowsTheStatusAndRecency) {
    // A fixed time instead of the clock, so the cases at the very edge of the age limit give the
    // same result on every run.
    const std::int64_t now = 1'700'000'000'000;
    struct Case {
        const char* status;
        std::int64_t last_seen;
        const char* presence;
    };
    // The limit is 90,000 ms and excludes its end: seen 89,999 ms ago is `online`, 90,000 ms ago
    // is `offline`. A time 5 seconds ahead, as with clocks that disagree, counts as recent; zero
    // and negative times do not. `busy` reads as `online` while recent, whereas `dnd` and `idle`
    // ignore the age altogether.
    const std::vector<Case> cases = {
        {"online", now - 89'999, "online"}, {"online", now - 90'000, "offline"}, {"online", 0, "offline"},
        {"", now - 1, "online"},            {"away", now - 90'000, "offline"},   {"busy", now + 5'000, "online"},
        {"dnd", 0, "dnd"},                  {"idle", 0, "idle"},                  {"invisible", now, "offline"},
        {"online", -5, "offline"},
        // The backend's "offline" stands even just after the last sign of life; no status does not.
        {"offline", now - 10'000, "offline"}, {"offline", now + 5'000, "offline"}, {"", now - 10'000, "online"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dispatch_profile::card_presence(c.status, c.last_seen, now), c.presence)
            << c.status << " " << c.last_seen;
}

// --- Group keys.

TEST_F(ProfileWorld, MyPackagePicksTheNewestUsablePackage) {
    struct Case {
        RestValue reply;
        client::Outcome outcome;
    };
    // The expected answer repeats the chosen package's epoch as `conversationEpoch`.
    auto package = [](double epoch, const char* sealed) {
        return BackendReply::ok(BackendObject{
            {"epoch", epoch}, {"sealedKey", sealed}, {"ephPublicKey", "E"}, {"conversationEpoch", epoch}});
    };
    // The highest epoch wins, and among equals the first in the list, so `b` beats `c`. An empty
    // `sealed_key` is not rescued by a filled `sealedKey`, which leaves no usable package and a
    // null answer. Without a `packages` member the reply itself is read as one package, its epoch
    // 2.9 cut to 2. If `packages` is there but is no list, that fallback is not taken.
    const std::vector<Case> cases = {
        {{{"packages", RestValue::array({{{"epoch", 1}, {"sealed_key", "a"}, {"eph_public_key", "E"}},
                                         {{"epoch", 3}, {"sealed_key", "b"}, {"eph_public_key", "E"}},
                                         {{"epoch", 3}, {"sealedKey", "c"}, {"ephPublicKey", "E"}}})}},
         package(3, "b")},
        {{{"packages", RestValue::array({{{"epoch", 2}, {"sealed_key", ""}, {"sealedKey", "x"}, {"ephPublicKey", "E"}}})}},
         BackendReply::ok(nullptr)},
        {{{"epoch", 2.9}, {"sealedKey", "s"}, {"ephPublicKey", "E"}}, package(2, "s")},
        {{{"packages", "none"}, {"epoch", 1}, {"sealedKey", "s"}, {"ephPublicKey", "E"}}, BackendReply::ok(nullptr)},
    };
    for (const auto& c : cases) {
        backend.answer("GET", "/conversations/{}/key-packages", Reply::json(c.reply));
        EXPECT_EQ(call("groupKeys:myPackage", {{"conversationId", "g1"}}), c.outcome) << c.reply.dump();
    }
}

TEST_F(ProfileWorld, PublishedKeysReachEachMemberAndShareUsesTheConversationEpoch) {
    // Fatal, because the rest relies on this exact start: `g1` has epoch 1, me and alice hold
    // packages and bob has none.
    ASSERT_EQ(call("groupKeys:publishPackages", packages({"me", "alice"})),
              BackendReply::ok(BackendObject{{"epoch", 1.0}, {"created", true}}));
    auto mine = call("groupKeys:myPackage", {{"conversationId", "g1"}});
    ASSERT_TRUE(mine) << describe(mine);
    EXPECT_EQ(*mine->value.find("sealedKey"), BackendValue("K-me"));

    // bob has no package yet; alice's PUT is refused (409, it exists) and left out of the count.
    backend.clear_requests();
    // carol's PUT is refused too, as she is not in `g1`. Three PUTs thus go out and one succeeds,
    // giving `shared` 1: sharing carries on after a refusal, unlike publishing, which stops at the
    // first.
    BackendObject share = packages({"bob", "alice", "carol"});
    EXPECT_EQ(call("groupKeys:shareWithMembers", share),
              BackendReply::ok(BackendObject{{"shared", 1.0}, {"epoch", 1.0}}));
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET /conversations/g1", "PUT /conversations/g1/key-packages",
                                                "PUT /conversations/g1/key-packages",
                                                "PUT /conversations/g1/key-packages"}));
    // `myPackage` answers for whoever owns the session, so the token must be switched to see what
    // bob received. He must find the key shared for him, under the conversation's epoch 1.
    client::set_session_token(*api, "tok-bob");
    auto bobs = call("groupKeys:myPackage", {{"conversationId", "g1"}});
    ASSERT_TRUE(bobs) << describe(bobs);
    EXPECT_EQ(*bobs->value.find("sealedKey"), BackendValue("K-bob"));
    EXPECT_EQ(*bobs->value.find("epoch"), BackendValue(1.0));
}

TEST_F(ProfileWorld, TheSecondDeviceToBootstrapLearnsItLostTheRace) {
    // The first batch fills epoch 1 for all three members, so whatever package the second device
    // sends first meets an existing one.
    ASSERT_EQ(call("groupKeys:publishPackages", packages({"me", "alice", "bob"}, "first")),
              BackendReply::ok(BackendObject{{"epoch", 1.0}, {"created", true}}));
    backend.clear_requests();
    client::set_session_token(*api, "tok-alice");
    // A conflict is not an error here: the answer is a normal value with `created` false, which
    // tells the caller to drop its own key and fetch the stored one. Going on after the refusal
    // could leave members with keys from two different batches.
    EXPECT_EQ(call("groupKeys:publishPackages", packages({"me", "alice", "bob"}, "second")),
              BackendReply::ok(BackendObject{{"epoch", 1.0}, {"created", false}}));
    EXPECT_EQ(sent(), (std::vector<std::string>{"PUT /conversations/g1/key-packages"})) << "stops at the refusal";
    auto alices = call("groupKeys:myPackage", {{"conversationId", "g1"}});
    ASSERT_TRUE(alices) << describe(alices);
    EXPECT_EQ(*alices->value.find("sealedKey"), BackendValue("first-alice")) << "the winner's key is kept";
}

TEST_F(ProfileWorld, PublishStopsAtARefusedPackage) {
    // carol is no member of g1: her package is refused and bob's is never sent.
    auto outcome = call("groupKeys:publishPackages", packages({"me", "carol", "bob"}));
    // Unlike a conflict, this refusal ends the call as an error carrying the backend's text. The
    // two requests are the PUTs for me and carol; the order of the names in the list decides who
    // is reached before the stop.
    EXPECT_EQ(outcome, BackendReply::error_message("Not a member of this conversation"));
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(ProfileWorld, ShareNeedsAKeyEpoch) {
    // Four ways of having no key epoch: zero, no such member, a number written as text, and a
    // fraction below 1. Each must end after the single GET, before any package is sent.
    for (const RestValue& conversation : {RestValue{{"key_epoch", 0}}, RestValue{{"kind", "group"}},
                                          RestValue{{"keyEpoch", "2"}}, RestValue{{"key_epoch", 0.5}}}) {
        backend.clear_requests();
        backend.answer("GET", "/conversations/{}", Reply::json(conversation));
        EXPECT_EQ(call("groupKeys:shareWithMembers", packages({"bob"})),
                  BackendReply::error_message("No group key yet — bootstrap first"))
            << conversation.dump();
        EXPECT_EQ(sent().size(), 1u);
    }
    // Here the conversation is nested under `conversation`, and its epoch has a fraction. The
    // answer keeps 4.8, while the body of the PUT carries the whole number 4.
    backend.answer("GET", "/conversations/{}", Reply::json({{"conversation", {{"keyEpoch", 4.8}}}}));
    backend.answer("PUT", "/conversations/{}/key-packages", Reply::json({{"ok", true}}));
    // Sharing without any packages succeeds with `shared` 0, whereas publishing without them is an
    // error.
    EXPECT_EQ(call("groupKeys:shareWithMembers", {{"conversationId", "g1"}}),
              BackendReply::ok(BackendObject{{"shared", 0.0}, {"epoch", 4.8}}));
    EXPECT_EQ(call("groupKeys:shareWithMembers", packages({"bob"})),
              BackendReply::ok(BackendObject{{"shared", 1.0}, {"epoch", 4.8}}));
    EXPECT_EQ(last_body()["epoch"], 4);
}

TEST_F(ProfileWorld, MemberKeysSkipMembersWithoutId) {
    // In the first member the empty `id` takes precedence over `user_id`, so `hidden` is not used
    // and the member is dropped. `u1` has its id beside the key and `u2` inside `user`; `u2` has
    // no key and is listed with an empty one. The last has a key but no id, so nobody could be
    // matched to it.
    backend.answer("GET", "/conversations/{}",
                   Reply::json({{"type", "channel"},
                                {"key_epoch", 2},
                                {"members", RestValue::array({{{"user", {{"id", ""}, {"user_id", "hidden"}}}},
                                                              {{"user_id", "u1"}, {"publicKey", "P1"}},
                                                              {{"user", {{"userId", "u2"}}}},
                                                              {{"public_key", "orphan"}}})}}));
    EXPECT_EQ(call("groupKeys:listMemberPublicKeys", {{"conversationId", "c"}}),
              BackendReply::ok(BackendObject{
                  {"epoch", 2.0},
                  {"members", BackendArray{BackendObject{{"userId", "u1"}, {"publicKey", "P1"}},
                                           BackendObject{{"userId", "u2"}, {"publicKey", ""}}}}}));
}

TEST(UnsealAfterRace, GivesTheKeyOrTheFailure) {
    dispatch_profile::GroupKey key{};
    key[0] = 7;
    // The result is a `std::expected`: a key passes through unchanged, and an absent one becomes
    // the error text, so a caller can't mistake the failure for a key.
    EXPECT_EQ(dispatch_profile::unseal_after_race_result(key), key);
    EXPECT_EQ(dispatch_profile::unseal_after_race_result(std::nullopt),
              std::unexpected(std::string("Could not unseal group key after race")));
}

}  // namespace
}  // namespace quorvane::testing
