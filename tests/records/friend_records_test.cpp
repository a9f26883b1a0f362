/*
 * Checks how REST replies about friends, friend requests, suggestions and blocked people become
 * records. The work has two stages: the reshape functions settle nested against flat fields and
 * alternative key spellings into one backend object, and the decode functions turn such an object
 * into a typed record with defaults. Most tests pin one stage alone, since the two treat odd
 * values differently; the last ones chain them. read_suggestions goes from reply text to records
 * in one call, so it is held to the same results as the two stages.
 */
#include "records/friend_records.hpp"
#include "records/people_records.hpp"
#include "records/request_records.hpp"
#include "records/value/json_readers.hpp"

#include <gtest/gtest.h>

#include "records/rest_values.hpp"

#include <vector>
#include <nlohmann/json.hpp>

using namespace quorvane::api;
using quorvane::testing::rest_json;
using quorvane::testing::rest_items;
using quorvane::testing::member_at;
using quorvane::testing::api_base;

TEST(FriendRecords, NestedUserMetaAndOwnTime) {
    for (const char* user_key : {"user", "friend"}) {
        // The entry carries decoys: its "user_id" must lose to the nested id, and its own
        // "friends_since" must win over the nested 5.
        RestValue entry = rest_json(R"({"meta":{"nickname":"Bee","favorite":true,"private_note":"n"},"friends_since":1700000000,
            "user_id":"flat"})");
        entry[user_key] = rest_json(R"({"id":"u1","username":"bea","display_name":"Bea","last_seen_at":"1700000000",
            "presence":"dnd","avatar_storage_key":"k","public_key":"pk","status_message":"hi",
            "mutual_servers":["A",3,"B"],"is_staff":false,"role":"admin","friends_since":5})");
        // Times in seconds come out in milliseconds, whether number or text: 1700000000 becomes
        // 1700000000000. The 3 is dropped from the server list, and the explicit "is_staff" false
        // outweighs the admin role. A missing color is still written, as an empty string.
        EXPECT_EQ(reshape_friend(api_base, entry),
                  BackendValue(BackendObject{{"userId", "u1"},
                                             {"username", "bea"},
                                             {"displayName", "Bea"},
                                             {"lastSeenAt", 1700000000000.0},
                                             {"presence", "dnd"},
                                             {"avatarColor", ""},
                                             {"avatarImageUrl", "https://api.test/files/k"},
                                             {"publicKey", "pk"},
                                             {"statusMessage", "hi"},
                                             {"nickname", "Bee"},
                                             {"favorite", true},
                                             {"privateNote", "n"},
                                             {"friendsSince", 1700000000000.0},
                                             {"mutualServers", BackendArray{"A", "B"}},
                                             {"isStaff", false}}))
            << user_key;
    }
    // Without a nested user, everything comes from the entry; a non-object "user" is passed over.
    const auto flat = reshape_friend(api_base, rest_json(R"({"user":"u9","id":"u2","username":"x","last_seen_at":"soon",
        "lastSeenAt":1700000000000,"favorite":1,"mutualServers":["M"],"mutual_servers":"no"})"));
    EXPECT_EQ(member_at(flat, "userId"), BackendValue("u2"));
    EXPECT_EQ(member_at(flat, "username"), BackendValue("x"));
    // "soon" is no time, so the other spelling is tried. Its value is already in milliseconds and
    // must not be multiplied again.
    EXPECT_EQ(member_at(flat, "lastSeenAt"), BackendValue(1700000000000.0));
    // Reshaping accepts only a real Boolean here, so 1 reads false; decode_friend is laxer with
    // the same field.
    EXPECT_EQ(member_at(flat, "favorite"), BackendValue(false));
    // The text "no" is not a list, so the lookup goes on to "mutualServers".
    EXPECT_EQ(member_at(flat, "mutualServers"), BackendValue(BackendArray{"M"}));
    EXPECT_EQ(member_at(flat, "presence"), BackendValue(""));

    const auto empty = reshape_friend(api_base, rest_json("null"));
    // Even a null entry gives the full set of 15 members, filled with empty values, so later code
    // finds every key.
    EXPECT_EQ(empty.as_object()->size(), 15u);
    EXPECT_EQ(member_at(empty, "lastSeenAt"), BackendValue(0.0));
    EXPECT_EQ(member_at(empty, "mutualServers"), BackendValue(BackendArray{}));
}

TEST(FriendRecords, UserIdFallbacks) {
    struct Case {
        const char* entry;
        const char* id;
    } cases[] = {
        {R"({"user":{"id":""},"user_id":"flat"})", "flat"},
        {R"({"user":{"id":""},"friendUserId":"fu"})", "fu"},
        {R"({"user":{"id":7,"user_id":"nested"}})", "nested"},
        {R"({"friend":{"userId":"f"}})", "f"},
        {R"({})", ""},
    };
    // An empty or non-text id does not end the search: the nested 7 gives way to the nested
    // "user_id", and an empty nested id to the entry's flat ones. With nothing usable the result
    // is an empty string.
    for (const auto& c : cases) EXPECT_EQ(friend_user_id(rest_json(c.entry)), c.id) << c.entry;

    const auto entries = rest_items(R"([{"user":{"id":"a"}},{"user_id":"b","n":1},{"user_id":"b","n":2}])");
    // The assertion ends the test on null, because the next line dereferences the pointer.
    ASSERT_NE(find_friend_entry(entries, "b"), nullptr);
    // Two entries share the id "b"; the one listed first is returned.
    EXPECT_EQ((*find_friend_entry(entries, "b"))["n"], 1);
    EXPECT_EQ(find_friend_entry(entries, "c"), nullptr);
}

TEST(FriendRecords, AvatarStaffAndPresenceHelpers) {
    struct Avatar {
        const char* user;
        const char* url;
    } avatars[] = {
        {R"({"avatar_storage_key":"files/k"})", "https://api.test/files/k"},
        {R"({"avatar_storage_key":"","avatarStorageKey":"k2","avatar_url":"http://x/a.png"})", "http://x/a.png"},
        {R"({"avatar_storage_key":5,"avatarStorageKey":"k2"})", "https://api.test/files/k2"},
        {R"({"avatar_image_url":"u"})", "u"},
        {R"({})", ""},
    };
    // A storage key that already starts with "files/" does not get that part twice. An empty
    // "avatar_storage_key" still hides "avatarStorageKey", so the lookup moves on to "avatar_url";
    // a key of the wrong type, such as 5, hides nothing.
    for (const auto& c : avatars) EXPECT_EQ(rest_avatar_url(api_base, rest_json(c.user)), c.url) << c.user;

    struct Staff {
        const char* user;
        bool staff;
    } staff[] = {
        {R"({"is_staff":false,"role":"admin"})", false},
        {R"({"is_staff":"yes","role":"moderator"})", true},
        {R"({"isStaff":true})", true},
        {R"({"is_staff":1,"isStaff":true})", false},  // a present "is_staff" hides "isStaff"
        {R"({"role":"Admin"})", false},
        {R"({"role":"owner"})", true},
        {R"({})", false},
    };
    // A Boolean flag settles the answer before the role is looked at. The text "yes" settles
    // nothing, so the moderator role decides, and roles are matched by exact letter case.
    for (const auto& c : staff) EXPECT_EQ(rest_is_staff(rest_json(c.user)), c.staff) << c.user;

    // Presence may sit in the nested user or in the entry's "status"; either one counts as given.
    EXPECT_FALSE(any_friend_without_presence(rest_items(R"([{"user":{"presence":"online"}},{"status":"idle"}])")));
    EXPECT_TRUE(any_friend_without_presence(rest_items(R"([{"user":{"presence":"online"}},{"user":{"presence":""}}])")));
    // A presence that is not text counts as missing, so one such entry is enough for true. An
    // empty list has no such entry and gives false.
    EXPECT_TRUE(any_friend_without_presence(rest_items(R"([{"presence":3}])")));
    EXPECT_FALSE(any_friend_without_presence({}));
}

TEST(FriendRecords, DecodeLenientFlagsAndPresence) {
    EXPECT_EQ(decode_friend({}), Friend{});
    // A presence the backend did not give stays empty; the "offline" it gives is kept.
    EXPECT_EQ(decode_friend({}).presence, "");
    EXPECT_EQ(decode_friend({{"presence", ""}}).presence, "");
    EXPECT_EQ(decode_friend({{"presence", 5}}).presence, "");
    EXPECT_EQ(decode_friend({{"presence", "offline"}}).presence, "offline");
    const auto f = decode_friend({{"favorite", nullptr},
                                  {"isStaff", false},
                                  {"lastSeenAt", -1.9},
                                  {"friendsSince", std::int64_t{7}},
                                  {"mutualServers", BackendArray{"a", 1, "b"}}});
    EXPECT_TRUE(f.favorite);  // any kind other than Boolean reads true
    EXPECT_FALSE(f.is_staff);
    // Fractions are cut toward zero: -1.9 becomes -1, where rounding down would give -2.
    EXPECT_EQ(f.last_seen_at, -1);
    EXPECT_EQ(f.friends_since, 7);
    EXPECT_EQ(f.mutual_servers, (std::vector<std::string>{"a", "b"}));
}

TEST(RequestRecords, IncomingShapes) {
    // The sender may be nested under any of these three keys, and the result has to be the same
    // for each.
    for (const char* key : {"from", "sender", "user"}) {
        // The request's own server list is meant to win over the nested user's "X", while the
        // staff flag below comes from that user's "owner" role.
        RestValue entry = rest_json(R"({"id":"q1","note":"hey","sent_at":1700000000,"mutual_servers":["S"]})");
        entry[key] = rest_json(R"({"id":"u1","username":"ann","display_name":"Ann","avatar_color":"#fff",
            "avatar_storage_key":"k","status_message":"s","presence":"idle","mutual_servers":["X"],"role":"owner"})");
        EXPECT_EQ(reshape_incoming_request(api_base, entry),
                  BackendValue(BackendObject{{"requestId", "q1"},
                                             {"fromUserId", "u1"},
                                             {"fromUsername", "ann"},
                                             {"fromDisplayName", "Ann"},
                                             {"fromAvatarColor", "#fff"},
                                             {"fromAvatarImageUrl", "https://api.test/files/k"},
                                             {"fromStatusMessage", "s"},
                                             {"note", "hey"},
                                             {"sentAt", 1700000000000.0},
                                             {"presence", "idle"},
                                             {"mutualServers", BackendArray{"S"}},
                                             {"isStaff", true}}))
            << key;
    }
}

TEST(RequestRecords, FlatValuesWinWhenNotEmpty) {
    const auto out = reshape_incoming_request(
        api_base, rest_json(R"({"id":"q","from":{"id":"","username":"nested","display_name":"Nested"},"from_user_id":"fu",
        "from_username":"flat","from_display_name":"","fromDisplayName":"ignored","from_avatar_color":""})"));
    // The nested id is empty, so the flat one is used; for the username both are filled and the
    // flat one wins.
    EXPECT_EQ(member_at(out, "fromUserId"), BackendValue("fu"));
    EXPECT_EQ(member_at(out, "fromUsername"), BackendValue("flat"));
    // The empty "from_display_name" hides "fromDisplayName", so "ignored" is never used and the
    // nested name fills in.
    EXPECT_EQ(member_at(out, "fromDisplayName"), BackendValue("Nested"));
    EXPECT_EQ(member_at(out, "fromAvatarColor"), BackendValue(""));
    EXPECT_EQ(member_at(out, "sentAt"), BackendValue(0.0));

    // Without a nested user object the request's own id is not taken for the sender's.
    const auto flat = reshape_incoming_request(api_base, rest_json(R"({"id":"q","from_user_id":"u7","from_username":"f"})"));
    EXPECT_EQ(member_at(flat, "requestId"), BackendValue("q"));
    EXPECT_EQ(member_at(flat, "fromUserId"), BackendValue("u7"));

    const auto out2 = reshape_outgoing_request(
        api_base, rest_json(R"({"request_id":"q2","target":{"id":"t1","username":"tom"},"to_username":"","sentAt":"12"})"));
    // The id is also accepted as "request_id" and the receiver as "target". The text "12" counts
    // as seconds and becomes 12000. Outgoing requests carry neither presence nor staff flag, nor a
    // server list.
    EXPECT_EQ(out2, BackendValue(BackendObject{{"requestId", "q2"},
                                               {"toUserId", "t1"},
                                               {"toUsername", "tom"},
                                               {"toDisplayName", ""},
                                               {"toAvatarColor", ""},
                                               {"toAvatarImageUrl", ""},
                                               {"note", ""},
                                               {"sentAt", 12000.0}}));
    EXPECT_EQ(member_at(reshape_outgoing_request(api_base, rest_json(R"({"id":"q","to_user_id":"u8"})")), "toUserId"), BackendValue("u8"));
}

TEST(RequestRecords, Decode) {
    // Unlike a friend, whose unknown presence stays empty, an incoming request without one decodes
    // as "offline".
    EXPECT_EQ(decode_incoming_request({}).presence, "offline");
    EXPECT_EQ(decode_incoming_request({{"presence", ""}}).presence, "offline");
    const auto r = decode_incoming_request({{"requestId", "q"}, {"sentAt", 5.5}, {"isStaff", "x"}});
    EXPECT_EQ(r.request_id, "q");
    EXPECT_EQ(r.sent_at, 5);
    // The text "x" reads as true, by the same lenient rule as a friend's flags.
    EXPECT_TRUE(r.is_staff);
    OutgoingFriendRequest expected;
    expected.to_user_id = "t";
    // A note that is not text is dropped, leaving the default, so only the receiver id differs
    // from a fresh record.
    EXPECT_EQ(decode_outgoing_request({{"toUserId", "t"}, {"note", 3}}), expected);
}

TEST(RequestRecords, InvolvesUser) {
    struct Case {
        const char* entry;
        bool involved;
    } cases[] = {
        {R"({"to_user":{"id":"u1"}})", true},
        {R"({"from_user":{"user_id":"u1"}})", true},
        {R"({"fromUser":"u1"})", false},  // a bare string is an empty nested id
        {R"({"to_user_id":"u1"})", true},
        {R"({"user":{"id":"x"},"from_user_id":"y","user_id":"u1"})", false},
        {R"({"from_user_id":"","to_user_id":"u1"})", false},  // an empty string decides
        {R"({})", false},
    };
    // One id decides, not a search through all of them: "u1" under "user_id" does not count when
    // the entry also names "x" and "y".
    for (const auto& c : cases) EXPECT_EQ(request_involves_user(rest_json(c.entry), "u1"), c.involved) << c.entry;
}

TEST(PeopleRecords, Suggestions) {
    const auto nested = reshape_suggestion(api_base, rest_json(R"({"user":{"id":"u","username":"a","relation":"friends",
        "mutualServers":["S"]},"incoming_request_id":"flat","relation":"x"})"));
    // With a nested user the outer fields are not consulted at all: the outer relation "x" loses,
    // and the outer request id is not used even though the user has none.
    EXPECT_EQ(member_at(nested, "relation"), BackendValue("friends"));
    EXPECT_EQ(member_at(nested, "incomingRequestId"), BackendValue(""));
    EXPECT_EQ(member_at(nested, "mutualServers"), BackendValue(BackendArray{"S"}));

    const auto flat = reshape_suggestion(api_base, rest_json(R"({"user_id":"u2","relation":"","incomingRequestId":"q"})"));
    EXPECT_EQ(member_at(flat, "userId"), BackendValue("u2"));
    // An empty relation is replaced by "none", so the decoders receive a usable word.
    EXPECT_EQ(member_at(flat, "relation"), BackendValue("none"));
    EXPECT_EQ(member_at(flat, "incomingRequestId"), BackendValue("q"));
    EXPECT_EQ(member_at(flat, "presence"), BackendValue(""));
    // An empty nested id stays empty here, whereas friend_user_id would go on to the flat
    // "user_id".
    EXPECT_EQ(member_at(reshape_suggestion(api_base, rest_json(R"({"user":{"id":""},"user_id":"x"})")), "userId"), BackendValue(""));

    const auto object = *flat.as_object();
    // The same object with an empty presence decodes in two ways: a suggestion falls back to
    // "offline", a search result keeps the empty text.
    EXPECT_EQ(decode_friend_suggestion(object).presence, "offline");
    EXPECT_EQ(decode_people_search_result(object).presence, "");
    EXPECT_EQ(decode_people_search_result(object).relation, "none");
    EXPECT_EQ(decode_people_search_result({{"presence", "dnd"}}).presence, "dnd");
}

TEST(PeopleRecords, StreamedSuggestionsReadAsTheWholeReply) {
    // The records of a reply read whole, by the dispatcher's list rule, to compare with.
    const auto whole = [](const char* text) {
        std::vector<FriendSuggestion> out;
        const auto reply = rest_json(text);
        for (const auto& entry : json_first_array(reply, {"suggestions", "users", "items", "data"}))
            if (entry.is_object()) out.push_back(decode_friend_suggestion(*reshape_suggestion(api_base, entry).as_object()));
        return out;
    };
    // These replies cover what a streaming reader could get wrong: elements that are not objects,
    // a second list after the chosen one, a bare array, a "suggestions" that is no array, a
    // repeated key, and a reply with no known list.
    const char* replies[] = {
        R"({"suggestions":[{"user":{"id":"u1","display_name":"Ann","avatar_storage_key":"k","mutual_servers":["S"]}},
            7,{"user_id":"u2","presence":"idle"},[1]],"users":[{"id":"no"}]})",
        R"([{"user":{"id":"u3"}},{"id":"u4","username":"dee"}])",
        R"({"users":[{"id":"u5"}],"items":[{"id":"no"}]})",
        R"({"suggestions":{"a":[1]},"data":[{"id":"u6"}]})",
        R"({"suggestions":[{"id":"old"}],"suggestions":[{"id":"u7"}]})",
        R"({"suggestions":[]})",
        R"({"other":[{"id":"no"}]})",
    };
    for (const char* text : replies) {
        const auto streamed = read_suggestions(text, api_base);
        // A reply without a known list still succeeds and gives no records; failure is kept for
        // text that cannot be parsed, like the cut-off reply at the end of this test.
        ASSERT_TRUE(streamed) << text;
        EXPECT_EQ(*streamed, whole(text)) << text;
    }
    const auto first = read_suggestions(replies[0], api_base);
    // Of the four elements only the two objects count, and "users" adds nothing once "suggestions"
    // has been taken. Comparing with the whole reading alone would miss a mistake both roads
    // share.
    ASSERT_EQ(first->size(), 2u);
    EXPECT_EQ((*first)[0].avatar_image_url, "https://api.test/files/k");
    EXPECT_EQ((*first)[1].presence, "idle");
    EXPECT_FALSE(read_suggestions(R"({"suggestions":[)", api_base));
}

TEST(PeopleRecords, Blocked) {
    struct Case {
        const char* entry;
        const char* id;
        const char* name;
    } cases[] = {
        {R"({"blocked":{"id":"","display_name":"B"},"blocked_id":"flat"})", "flat", "B"},
        {R"({"user":"x","blocked":3,"target":{"id":"t","displayName":"T"}})", "t", "T"},
        {R"({"user_id":"u"})", "u", ""},
    };
    // Id and name are looked up separately: an empty nested id falls back to "blocked_id" while
    // the name still comes from the nested object. Values that are not objects, such as "x" and 3,
    // are passed over until "target" fits.
    for (const auto& c : cases)
        EXPECT_EQ(reshape_blocked(rest_json(c.entry)), BackendValue(BackendObject{{"userId", c.id}, {"displayName", c.name}}))
            << c.entry;
}

// However long a text the backend sends, a name or status line keeps its first 256 characters
// and an about text its first 4,096, cut between characters, whichever road it takes.
TEST(FriendRecords, NamesAndAboutTextsAreCutToTheirLimits) {
    // The first é and the 254 letters already fill 256 bytes, so a limit counted in bytes would
    // lose the last é and fail the comparisons below.
    const std::string name = "\u00e9" + std::string(254, 'n') + "\u00e9";  // 256 characters, 258 bytes
    // This is 4,096 characters in 4,097 bytes, exactly at the limit for about texts.
    const std::string about = std::string(4095, 'a') + "\u00e9";
    const std::string huge(1 << 20, 'x');
    RestValue entry = rest_json(R"({"user":{"id":"u1"},"meta":{}})");
    entry["user"]["display_name"] = name + huge;
    // A name exactly at the limit has to come through uncut; the status line below is one
    // character over and loses just that one.
    entry["user"]["username"] = name;
    entry["user"]["status_message"] = name + "\u00e9";
    entry["meta"]["nickname"] = name + huge;
    entry["meta"]["private_note"] = about + huge;
    const Friend f = decode_friend(*reshape_friend(api_base, entry).as_object());
    EXPECT_EQ(f.display_name, name);
    EXPECT_EQ(f.username, name);
    EXPECT_EQ(f.status_message, name);
    EXPECT_EQ(f.nickname, name);
    EXPECT_EQ(f.private_note, about);

    RestValue user = rest_json(R"({"id":"u2"})");
    user["display_name"] = name + huge;
    user["username"] = "short";
    // The second road starts from reply text, so the list is built as JSON and dumped before it is
    // streamed. The short username shows that texts under the limit are left alone.
    RestValue listed = rest_json(R"({"suggestions":[]})");
    listed["suggestions"].push_back(RestValue{{"user", user}});
    const auto read = read_suggestions(listed.dump(), api_base);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(read->front().display_name, name);
    EXPECT_EQ(read->front().username, "short");
}
