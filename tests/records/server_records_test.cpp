/*
 * Checks how REST replies become server, channel, role and member records. The `reshape_*`
 * functions turn a REST value into a backend object with fixed keys, and the `decode_*` functions
 * turn such an object into a typed struct, falling back to defaults for fields of the wrong type.
 * Members have a second road, straight from the reply text: `read_server_members` yields entries,
 * owner and roles, which `member_records` joins and sorts, and `read_member_records` does both in
 * one pass. The later tests hold these roads to equal results and equal errors, with the document
 * parsed whole as the reference.
 */
#include "records/channel_records.hpp"
#include "records/member_entry.hpp"
#include "records/member_entry_text.hpp"
#include "records/member_order.hpp"
#include "records/member_records.hpp"
#include "records/member_values.hpp"
#include "records/server_records.hpp"
#include "records/voice_participant.hpp"

#include <gtest/gtest.h>

#include "records/rest_values.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/json_scan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include <nlohmann/json.hpp>

using namespace quorvane::api;
using quorvane::testing::rest_json;
using quorvane::testing::rest_items;
using quorvane::testing::member_at;
using quorvane::testing::api_base;

// Either proof of ownership is enough: `is_owner` as a real boolean true, or a non-empty text
// `owner_id` equal to the own id. The text "true" and the number 5 do not count, and an unknown
// own id "" never matches an empty `owner_id`. The invite code is passed on only to an owner, so
// each case checks both fields.
TEST(ServerRecords, OwnerTestAndInviteCode) {
    struct Case {
        const char* name;
        const char* item;
        const char* own_id;
        bool owner;
    } cases[] = {
        {"is_owner true without owner_id", R"({"is_owner":true,"invite_code":"X"})", "u1", true},
        {"owner_id matches despite is_owner false", R"({"is_owner":false,"owner_id":"u1","invite_code":"X"})", "u1",
         true},
        {"is_owner as text and another owner", R"({"is_owner":"true","owner_id":"u2","invite_code":"X"})", "u1",
         false},
        {"unknown own id and empty owner_id", R"({"owner_id":"","invite_code":"X"})", "", false},
        {"unknown own id with is_owner", R"({"is_owner":true,"invite_code":"X"})", "", true},
        {"numeric owner_id", R"({"owner_id":5,"invite_code":"X"})", "5", false},
    };
    for (const auto& c : cases) {
        const auto out = reshape_server(rest_json(c.item), c.own_id, api_base);
        EXPECT_EQ(member_at(out, "isOwner"), BackendValue(c.owner)) << c.name;
        EXPECT_EQ(member_at(out, "inviteCode"), BackendValue(c.owner ? "X" : "")) << c.name;
    }
}

TEST(ServerRecords, ReshapeFields) {
    // The reply holds an invite-free, owner-free server, so `isOwner` is false and `inviteCode`
    // empty. `created_at` arrives as text and is parsed to 1700.5. The storage key already starts
    // with "/files/" and is appended to the base as it is; the member tests below show a bare key
    // getting that prefix.
    const auto out = reshape_server(rest_json(R"({"id":"s1","name":"Home","icon_storage_key":"/files/k1",
        "custom_slug":"home","description":"d","created_at":"1700.5","welcome_channel_id":"c1","invites_paused":true})"),
                                    "u1", api_base);
    EXPECT_EQ(out, BackendValue(BackendObject{{"serverId", "s1"},
                                              {"name", "Home"},
                                              {"isOwner", false},
                                              {"inviteCode", ""},
                                              {"iconUrl", "https://api.test/files/k1"},
                                              {"customSlug", "home"},
                                              {"description", "d"},
                                              {"createdAt", 1700.5},
                                              {"welcomeChannelId", "c1"},
                                              {"invitesPaused", true}}));
    // Text that is not a number gives 0 for the creation time, and an empty storage key gives an
    // empty address instead of the bare base.
    const auto date = reshape_server(rest_json(R"({"created_at":"2024-01-01","icon_storage_key":""})"), "u1", api_base);
    EXPECT_EQ(member_at(date, "createdAt"), BackendValue(0.0));
    EXPECT_EQ(member_at(date, "iconUrl"), BackendValue(""));
    // A reply that is no object still yields all ten keys with their defaults, so code that reads
    // the result need not test for missing ones.
    const auto not_object = reshape_server(rest_json("[1]"), "u1", api_base);
    EXPECT_EQ(member_at(not_object, "isOwner"), BackendValue(false));
    EXPECT_EQ(not_object.as_object()->size(), 10u);
}

TEST(ServerRecords, Decoders) {
    // The decoder is stricter than the reshaping step: it cuts 1900.7 to 1900, but takes neither
    // the number 1 as a boolean nor the text "1900" as a number. Numeric text has to be converted
    // by `reshape_server` before it gets here.
    const auto s = decode_server({{"serverId", "s1"}, {"createdAt", 1900.7}, {"isOwner", std::int64_t{1}}});
    EXPECT_EQ(s.server_id, "s1");
    EXPECT_EQ(s.created_at, 1900);
    EXPECT_FALSE(s.is_owner);
    EXPECT_EQ(decode_server({{"createdAt", "1900"}}).created_at, 0);

    // An empty object is a valid answer with default statistics, while an array, a null or an
    // error reply gives no statistics at all. Callers can thus tell "nothing counted" from "no
    // answer".
    EXPECT_EQ(decode_server_stats(BackendReply::ok(BackendObject{})), ServerStats{});
    EXPECT_FALSE(decode_server_stats(BackendReply::ok(BackendArray{})));
    EXPECT_FALSE(decode_server_stats(BackendReply::ok(nullptr)));
    EXPECT_FALSE(decode_server_stats(BackendReply::error_message("no")));
    const auto stats = decode_server_stats(BackendReply::ok(BackendObject{
        {"memberCount", 3.0}, {"messagesCapped", true}, {"oldestMemberName", "Ann"}, {"oldestMemberJoinedAt", 5.0}}));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->member_count, 3);
    EXPECT_TRUE(stats->messages_capped);
    EXPECT_EQ(stats->oldest_member_name, "Ann");

    // The result has two layers. A null reply is a success that holds no summary, a success of
    // another type than object is an error with a fixed text, and an error reply passes its own
    // message on. Error data that is not a message is shown in its debug form, such as "Int64(5)"
    // for the integer 5.
    const auto none = decode_server_summary(BackendReply::ok(nullptr));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    EXPECT_EQ(decode_server_summary(BackendReply::ok(std::int64_t{3})).error(), "Unexpected server response");
    EXPECT_EQ(decode_server_summary(BackendReply::error_message("Not yours")).error(), "Not yours");
    EXPECT_EQ(decode_server_summary(BackendReply::error_data(BackendValue{std::int64_t{5}})).error(), "Int64(5)");
    const auto summary = decode_server_summary(
        BackendReply::ok(BackendObject{{"serverId", "s"}, {"invitesPaused", true}, {"inviteCode", "c"}}));
    // The outer test is for success and the inner one for presence; both must hold before the
    // double dereference below.
    ASSERT_TRUE(summary && *summary);
    EXPECT_EQ(**summary, (ServerSummary{"s", "", "", true, "c"}));
}

TEST(ServerRecords, RestReaders) {
    // The list may be the reply itself or stand under the named key. Anything else, such as an
    // object under that key or a plain string, reads as an empty list and not as an error.
    EXPECT_EQ(rest_array_or_key(rest_json(R"([1,2])"), "servers").size(), 2u);
    EXPECT_EQ(rest_array_or_key(rest_json(R"({"servers":[1,2,3]})"), "servers").size(), 3u);
    EXPECT_TRUE(rest_array_or_key(rest_json(R"({"servers":{"a":1}})"), "servers").empty());
    EXPECT_TRUE(rest_array_or_key(rest_json(R"("x")"), "servers").empty());

    // The id inside the nested "server" object wins over the reply's own ids. A candidate that is
    // empty or not text is skipped: in the third case the number 5 under "id" gives way to
    // "conversationId", and in the fourth the text "s" is no object and "id" is empty, so
    // "server_id" is taken.
    struct Case {
        const char* reply;
        const char* id;
    } cases[] = {
        {R"({"server":{"id":"nested"},"id":"own"})", "nested"},
        {R"({"server":{"id":""},"serverId":"camel"})", "camel"},
        {R"({"id":5,"conversationId":"conv"})", "conv"},
        {R"({"server":"s","id":"","server_id":"snake"})", "snake"},
        {R"({})", ""},
        {R"([])", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(json_entity_id(rest_json(c.reply), "server"), c.id) << c.reply;

    // Numeric text is parsed, but a boolean is not taken for 1: `true` reads as 0.
    EXPECT_EQ(json_number_field(rest_json(R"({"position":"3.5"})"), "position"), 3.5);
    EXPECT_EQ(json_number_field(rest_json(R"({"position":true})"), "position"), 0);
}

TEST(ChannelRecords, Reshape) {
    // The send right and the permission bits come from the arguments, not from the reply; 0x0C1 is
    // 193. The reply's own `mention_count` and `muted` are not copied, so the record starts with 0
    // and false whatever they say. `is_system` is the number 1 and therefore reads false.
    const auto text = reshape_channel(rest_json(R"({"id":"c1","name":"general","category_id":"k","position":"2",
        "is_announcement":true,"is_system":1,"mention_count":9,"muted":true})"),
                                      false, 0x0C1);
    EXPECT_EQ(text, BackendValue(BackendObject{{"conversationId", "c1"},
                                               {"name", "general"},
                                               {"channelType", "text"},
                                               {"mentionCount", 0.0},
                                               {"categoryId", "k"},
                                               {"position", 2.0},
                                               {"isAnnouncement", true},
                                               {"isSystem", false},
                                               {"muted", false},
                                               {"canSend", false},
                                               {"permissions", 193.0}}));
    // The channel type keeps its spelling, so "Voice" stays distinct from "voice", which matters
    // to the channel order. An empty type becomes "text", and even a null reply carries the
    // permissions it was given.
    EXPECT_EQ(member_at(reshape_channel(rest_json(R"({"channel_type":"voice"})"), true, 511), "channelType"), BackendValue("voice"));
    EXPECT_EQ(member_at(reshape_channel(rest_json(R"({"channel_type":"Voice"})"), true, 511), "channelType"), BackendValue("Voice"));
    EXPECT_EQ(member_at(reshape_channel(rest_json(R"({"channel_type":""})"), true, 511), "channelType"), BackendValue("text"));
    EXPECT_EQ(member_at(reshape_channel(rest_json("null"), true, 511), "permissions"), BackendValue(511.0));
}

TEST(ChannelRecords, DecodeChannel) {
    // A missing `canSend` means sending is allowed, but a present value of the wrong type means it
    // is not: the text "false" and the number 0 both read false. The default applies to absence
    // only.
    EXPECT_EQ(decode_channel({}), Channel{});
    EXPECT_TRUE(decode_channel({}).can_send);
    EXPECT_FALSE(decode_channel({{"canSend", "false"}}).can_send);
    EXPECT_FALSE(decode_channel({{"canSend", std::int64_t{0}}}).can_send);

    // Both counters are unsigned 32-bit values, and out-of-range input is clamped, not wrapped: -3
    // becomes 0 and 1e12 becomes 4294967295. Fractions are cut, so 7.9 gives 7, while NaN and
    // numeric text give 0. The same table serves both fields because they must follow the same
    // rule.
    struct Case {
        BackendValue value;
        std::uint32_t count;
    } counts[] = {{std::int64_t{-3}, 0u}, {1e12, 4294967295u}, {7.9, 7u}, {std::nan(""), 0u}, {"5", 0u}};
    for (const auto& c : counts) {
        EXPECT_EQ(decode_channel({{"mentionCount", c.value}}).mention_count, c.count) << debug_string(c.value);
        EXPECT_EQ(decode_channel({{"permissions", c.value}}).permissions, c.count) << debug_string(c.value);
    }
    // Positions are signed and cut toward zero, so -1.7 gives -1 and not -2. A number too large
    // for 64 bits saturates at the maximum, which keeps such a channel at the end of its order.
    EXPECT_EQ(decode_channel({{"position", 2.9}}).position, 2);
    EXPECT_EQ(decode_channel({{"position", -1.7}}).position, -1);
    EXPECT_EQ(decode_channel({{"position", 1e300}}).position, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(decode_channel({{"channelType", ""}}).channel_type, "text");
}

TEST(ChannelRecords, CategoriesAndRoles) {
    EXPECT_EQ(reshape_category(rest_json(R"({"id":"k","name":"Info","position":1})")),
              BackendValue(BackendObject{{"categoryId", "k"}, {"name", "Info"}, {"position", 1.0}}));
    EXPECT_EQ(decode_category({{"categoryId", "k"}, {"name", "Info"}, {"position", 1.0}}), (Category{"k", "Info", 1}));

    // A role's permissions never drop below 193 in these cases: 0 and a missing field both give
    // exactly that.
    EXPECT_EQ(member_at(reshape_role(rest_json(R"({"permissions":0})")), "permissions"), BackendValue(193.0));
    EXPECT_EQ(member_at(reshape_role(rest_json(R"({"permissions":"31"})")), "permissions"), BackendValue(255.0));
    EXPECT_EQ(member_at(reshape_role(rest_json(R"({})")), "permissions"), BackendValue(193.0));
    EXPECT_EQ(member_at(reshape_role(rest_json(R"({"color":7})")), "color"), BackendValue(""));
    // Runs a role through both steps, reshaping and then decoding. The permission value 8 is
    // joined to the base bits: 0x008 with 0x0C1 gives 0x0C9.
    const auto role = decode_role(
        *reshape_role(rest_json(R"({"id":"r","name":"Mod","color":"#f00","position":3,"permissions":8})")).as_object());
    EXPECT_EQ(role, (Role{"r", "Mod", "#f00", 3, 0x0C9}));
}

TEST(ChannelRecords, FindById) {
    // The id "b" occurs twice so that the lookups can be seen to stop at the first match, the one
    // with n 1 at index 1. A missing id gives a null pointer or an empty optional, never an index
    // past the end.
    const auto list = rest_items(R"([{"id":"a"},{"id":"b","n":1},{"id":"b","n":2},{"name":"no id"}])");
    ASSERT_NE(find_by_id(list, "b"), nullptr);
    EXPECT_EQ((*find_by_id(list, "b"))["n"], 1);
    EXPECT_EQ(position_of_id(list, "b"), 1u);
    EXPECT_EQ(find_by_id(list, "zz"), nullptr);
    EXPECT_EQ(position_of_id(list, "zz"), std::nullopt);
    EXPECT_EQ(position_of_id(list, ""), 3u);  // an object without a string id has the id ""
    EXPECT_EQ(find_by_id({}, "a"), nullptr);
    EXPECT_EQ(position_of_id({}, "a"), std::nullopt);
}

TEST(MemberRecords, UserIdAndTextFields) {
    // The id is looked for in `user_id`, then in the nested user's `id`, then in the entry's own
    // `id`. Empty and non-text values are passed over: in the first case `user_id` is "", so "u1"
    // wins over "m". A `user` that is plain text offers no id, which leaves the result empty.
    struct Case {
        const char* entry;
        const char* id;
    } ids[] = {
        {R"({"user_id":"","user":{"id":"u1"},"id":"m"})", "u1"},
        {R"({"id":"u2"})", "u2"},
        {R"({"user_id":5,"user":{"id":"u3"}})", "u3"},
        {R"({"user_id":"u4","user":{"id":"x"}})", "u4"},
        {R"({"user":"u5"})", ""},
    };
    for (const auto& c : ids) EXPECT_EQ(member_user_id(rest_json(c.entry)), c.id) << c.entry;

    // The entry's own text wins when it is not empty; otherwise the nested user's text is read. A
    // number counts as no text, and with no user to fall back on the result is "".
    EXPECT_EQ(member_text_field(rest_json(R"({"display_name":"","user":{"display_name":"Nested"}})"), "display_name"),
              "Nested");
    EXPECT_EQ(member_text_field(rest_json(R"({"display_name":"Own","user":{"display_name":"Nested"}})"), "display_name"),
              "Own");
    EXPECT_EQ(member_text_field(rest_json(R"({"display_name":3})"), "display_name"), "");
}

TEST(MemberRecords, RoleIdsAndLookup) {
    // `role_ids` is preferred as soon as it is an array, and its elements that are not text are
    // left out. Only when it is no array is `roleIds` read; the two lists are never merged.
    EXPECT_EQ(json_role_ids(rest_json(R"({"role_ids":["a",1,"b"],"roleIds":["c"]})")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(json_role_ids(rest_json(R"({"role_ids":"a","roleIds":["c"]})")), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(json_role_ids(rest_json(R"({})")).empty());
    const auto members = rest_items(R"([{"user_id":"u1","n":1},{"user":{"id":"u2"},"n":2}])");
    ASSERT_NE(find_member_by_user_id(members, "u2"), nullptr);
    EXPECT_EQ((*find_member_by_user_id(members, "u2"))["n"], 2);
    EXPECT_EQ(find_member_by_user_id(members, "u9"), nullptr);
}

TEST(MemberRecords, ReshapeChipsOwnerAndRole) {
    // Roles chosen to test which ones become chips. Position 0 gets none, and "0.5" counts as 0,
    // so "r0" and "half" drop out, while -1 keeps "neg". The id "r2" appears twice and the first
    // entry, "Mods", must win although "Shadow" has the higher position. "nope" in the member's
    // list matches no role and is skipped.
    const auto roles = rest_items(R"([
        {"id":"r0","name":"everyone","color":"","position":0},
        {"id":"r2","name":"Mods","color":"#0f0","position":2},
        {"id":"r2","name":"Shadow","color":"","position":5},
        {"id":"half","name":"Half","position":"0.5"},
        {"id":"neg","name":"Neg","color":"c","position":-1}])");
    const LastSeenMap seen{{"u1", 1234.0}};
    const auto member = reshape_member(rest_json(R"({"user_id":"u1","role_ids":["r0","r2","nope","half","neg"],
        "role":"Admin","avatar_storage_key":"","user":{"avatar_storage_key":"k9","is_bot":true},"is_bot":1})"),
                                       "owner", roles, api_base, seen);
    EXPECT_EQ(member_at(member, "roles"),
              BackendValue(BackendArray{BackendObject{{"roleId", "r2"}, {"name", "Mods"}, {"color", "#0f0"}},
                                        BackendObject{{"roleId", "neg"}, {"name", "Neg"}, {"color", "c"}}}));
    // Platform roles are matched by exact spelling, so "Admin" falls back to "user".
    EXPECT_EQ(member_at(member, "platformRole"), BackendValue("user"));
    // The entry's `is_bot` is the number 1, not a boolean, so the nested user's true decides.
    EXPECT_EQ(member_at(member, "isBot"), BackendValue(true));
    // The entry's own key is empty, so the nested user's key is used; "k9" has no path and gets
    // "/files/" put before it.
    EXPECT_EQ(member_at(member, "avatarImageUrl"), BackendValue("https://api.test/files/k9"));
    EXPECT_EQ(member_at(member, "lastSeenAt"), BackendValue(1234.0));
    EXPECT_EQ(member_at(member, "isOwner"), BackendValue(false));

    const auto owner = reshape_member(rest_json(R"({"user_id":"boss","role_ids":["r2"],"role":"admin"})"), "boss", roles, api_base, {});
    EXPECT_EQ(member_at(owner, "isOwner"), BackendValue(true));
    // The owner's roles stay, so a new owner keeps the colour of the role it held.
    EXPECT_EQ(member_at(owner, "roles"),
              BackendValue(BackendArray{BackendObject{{"roleId", "r2"}, {"name", "Mods"}, {"color", "#0f0"}}}));
    EXPECT_EQ(member_at(owner, "platformRole"), BackendValue("admin"));
    // Nobody by the id "boss" is in the last-seen map passed here, which is empty, and a missing
    // id reads as 0.
    EXPECT_EQ(member_at(owner, "lastSeenAt"), BackendValue(0.0));

    // The entry has no id and the owner id is "", yet equal empty ids do not make an owner. The
    // entry's own `is_bot` is a real boolean here, so its false stands against the nested true.
    const auto nobody = reshape_member(rest_json(R"({"is_bot":false,"user":{"is_bot":true}})"), "", roles, api_base, {});
    EXPECT_EQ(member_at(nobody, "isOwner"), BackendValue(false));
    EXPECT_EQ(member_at(nobody, "isBot"), BackendValue(false));
    EXPECT_EQ(member_at(nobody, "avatarImageUrl"), BackendValue(""));

    // An entry that is no object still gives a full record with defaults, including an empty role
    // list.
    const auto not_object = reshape_member(rest_json("7"), "o", roles, api_base, seen);
    EXPECT_EQ(member_at(not_object, "platformRole"), BackendValue("user"));
    EXPECT_EQ(member_at(not_object, "roles"), BackendValue(BackendArray{}));
}

TEST(MemberRecords, AStreamedDetailReadsAsTheWholeDocument) {
    // Members before the roles and the owner, as a backend that writes its keys in order sends
    // them; entries of every shape the readers take.
    const char* text = R"({"categories":[],"members":[
        {"user_id":"u1","display_name":"Zed","role_ids":["r2"],"avatar_storage_key":"k1"},
        7,
        {"user":{"id":"u2","display_name":"Ann","is_bot":true,"avatar_color":"#123456"},"roleIds":["r2","r0"]},
        {"user_id":"boss","display_name":"Boss","role_ids":["r3","r2"],"role":"admin"},
        {"id":"u3","display_name":"ann","role_ids":["r2"],"role":"nobody"},
        {"user_id":"u4","display_name":"","user":{"display_name":"Bo","username":"bo"},"role_ids":"r2","roleIds":["r3"]}],
        "roles":[{"id":"r0","name":"everyone","position":0},{"id":"r2","name":"Mods","color":"#0f0","position":2},
                 {"id":"r3","name":"Crew","color":"#00f","position":"3"}],
        "server":{"id":"s1","owner_id":"boss"}})";
    const LastSeenMap seen{{"u1", 1234.0}, {"u2", 99.0}};

    // The members stand before the roles and the owner in the text, so neither is known while an
    // entry is read. The entries therefore keep raw role ids, and `member_records` resolves chips
    // and ownership once everything is there. The number 7 in the list is skipped, leaving five
    // entries of six elements.
    const auto streamed = read_server_members(text);
    ASSERT_TRUE(streamed) << streamed.error();
    EXPECT_EQ(streamed->owner_id, "boss");
    EXPECT_EQ(streamed->entries.size(), 5u);
    const auto members = member_records(streamed->entries, streamed->owner_id, streamed->roles, api_base, seen);

    // The same reply read whole, entry by entry, as one value each.
    const auto whole = rest_json(text);
    // The reference result: each object entry goes through reshaping and decoding on its own, then
    // the list is sorted with the same comparison. Non-objects must be skipped here too, or the
    // dereference of `as_object()` would have nothing to point to.
    const auto roles = whole["roles"].get<std::vector<RestValue>>();
    std::vector<Member> expected;
    for (const auto& entry : whole["members"])
        if (entry.is_object())
            expected.push_back(decode_member(*reshape_member(entry, "boss", roles, api_base, seen).as_object()));
    std::stable_sort(expected.begin(), expected.end(), [](const Member& a, const Member& b) { return member_before(a, b); });
    EXPECT_EQ(members, expected);

    std::vector<std::string> ids;
    for (const auto& m : members) ids.push_back(m.user_id);
    // The owner "boss" leads and the bot "u2" ends the list. Between them stand "Bo", "Zed" and
    // "ann", because upper case bytes come before lower case ones.
    EXPECT_EQ(ids, (std::vector<std::string>{"boss", "u4", "u1", "u3", "u2"}));
    // Chips follow the order of the member's own `role_ids`, here "r3" before "r2", not the order
    // of the server's role list.
    EXPECT_EQ(members[0].roles, (std::vector<RoleChip>{{"r3", "Crew", "#00f"}, {"r2", "Mods", "#0f0"}}));
    EXPECT_EQ(members[0].platform_role, "admin");
    // The empty display name gives way to the nested "Bo", and since `role_ids` is plain text
    // here, `roleIds` supplies the role.
    EXPECT_EQ(members[1].display_name, "Bo");
    EXPECT_EQ(members[1].roles, (std::vector<RoleChip>{{"r3", "Crew", "#00f"}}));
    EXPECT_EQ(members[2].avatar_image_url, "https://api.test/files/k1");
    EXPECT_EQ(members[2].last_seen_at, 1234);
    EXPECT_EQ(members[3].platform_role, "user");
    EXPECT_EQ(members[4].avatar_color, "#123456");
    EXPECT_TRUE(members[4].is_bot);
    EXPECT_EQ(members[4].roles, (std::vector<RoleChip>{{"r2", "Mods", "#0f0"}}));
    // Members of the same roles hold one list of chips.
    EXPECT_EQ(members[2].roles.block(), members[3].roles.block());

    // A text cut off inside the list is an error, not a short list. A bare array, on the other
    // hand, is accepted as the member list itself, with an empty owner id.
    EXPECT_FALSE(read_server_members(R"({"members":[{"user_id":"u1"},)"));
    const auto bare = read_server_members(R"([{"user_id":"u1"}])");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->entries.size(), 1u);
    EXPECT_TRUE(bare->owner_id.empty());
}

TEST(MemberRecords, ColumnOrderOwnersFirstBotsLastThenNames) {
    // The user id serves as a tag, so that members with equal names can be told apart after the
    // sort.
    const auto member = [](std::string tag, std::string name, bool owner = false, bool bot = false) {
        Member m;
        m.user_id = std::move(tag);
        m.display_name = std::move(name);
        m.is_owner = owner;
        m.is_bot = bot;
        return m;
    };
    // Ownership is compared before the bot flag, so the bot that owns the server leads despite its
    // name "zz". The bot named "aaa" goes last, and the empty name comes first among the people.
    // "bob" and "bob2" share one name and must keep their input order.
    std::vector<Member> list{member("bob", "bob"),         member("bot", "aaa", false, true), member("Bob", "Bob"),
                             member("owner-bot", "zz", true, true), member("nameless", ""), member("bob2", "bob")};
    std::stable_sort(list.begin(), list.end(), [](const Member& a, const Member& b) { return member_before(a, b); });
    std::vector<std::string> tags;
    for (const auto& m : list) tags.push_back(m.user_id);
    EXPECT_EQ(tags, (std::vector<std::string>{"owner-bot", "nameless", "Bob", "bob", "bob2", "bot"}));
}

// The records come in the column's order however they are sorted inside: the same order as the
// records sorted by `member_before`, names in byte order, equal names in the order they came.
TEST(MemberRecords, RecordsComeInTheColumnOrderOfTheirNames) {
    // The three entries named "bob" stand far apart in the table, so a sort that loses the input
    // order of equal names would show in the ids.
    struct Entry {
        const char* id;
        const char* name;
        bool bot = false;
    } entries[] = {
        {"bob", "bob"},
        {"Bob", "Bob"},
        {"bob10", "bob10"},
        {"bob2", "bob2"},
        {"bob-again", "bob"},
        {"nameless", ""},
        {"emile-accent", "\xC3\xA9mile"},
        {"Emile-accent", "\xC3\x89mile"},
        {"ezra", "ezra"},
        {"zoe-accent", "zo\xC3\xAB"},
        {"zoe", "zoe"},
        {"euro", "\xE2\x82\xAC"},
        {"digits", "10"},
        {"digit", "9"},
        {"bot-a", "aaa", true},
        {"bot-nameless", "", true},
        {"bob-the-bot", "bob", true},
        {"owner", "zz"},
        {"bob-third", "bob"},
        {"space", " bob"},
    };
    // The platform role is set to "user" because the expected members below leave theirs at the
    // default, and whole records are compared.
    const auto entry = [](std::string id, std::string name, bool bot) {
        MemberEntry e;
        e.user_id = std::move(id);
        e.display_name = std::move(name);
        e.platform_role = "user";
        e.is_bot = bot;
        return e;
    };
    std::vector<MemberEntry> list;
    for (const auto& e : entries) list.push_back(entry(e.id, e.name, e.bot));
    // The expected list is built by hand from the same entries, without `member_records`, so the
    // two results are independent until the comparison.
    std::vector<Member> expected;
    for (const auto& e : list) {
        Member m;
        m.user_id = e.user_id;
        m.display_name = e.display_name;
        m.is_owner = e.user_id == "owner";
        m.is_bot = e.is_bot;
        expected.push_back(std::move(m));
    }
    std::stable_sort(expected.begin(), expected.end(), [](const Member& a, const Member& b) { return member_before(a, b); });
    const auto members = member_records(list, "owner", {}, api_base, {});
    EXPECT_EQ(members, expected);
    std::vector<std::string> ids;
    for (const auto& m : members) ids.push_back(m.user_id);
    // Byte order explains the row: the space (0x20) precedes digits, "10" precedes "9", and
    // "bob10" precedes "bob2". "É" (0xC3 0x89) comes before "é" (0xC3 0xA9), and both follow the
    // ASCII names. The bots repeat the same order after the people.
    EXPECT_EQ(ids, (std::vector<std::string>{"owner", "nameless", "space", "digits", "digit", "Bob", "bob", "bob-again",
                                             "bob-third", "bob10", "bob2", "ezra", "zoe", "zoe-accent", "Emile-accent",
                                             "emile-accent", "euro", "bot-nameless", "bot-a", "bob-the-bot"}));

    // An owner that is a bot comes first, before the people: owners before everyone.
    const std::vector<MemberEntry> bots{entry("p", "a", false), entry("o", "z", true)};
    const auto owned = member_records(bots, "o", {}, api_base, {});
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned[0].user_id, "o");
}

TEST(MemberRecords, Decode) {
    // A missing platform role and an empty one both read as "user".
    EXPECT_EQ(decode_member({}).platform_role, "user");
    EXPECT_EQ(decode_member({{"platformRole", ""}}).platform_role, "user");
    // The text "str" in the role list is dropped, while the object with the numeric colour is kept
    // with an empty colour. One bad field does not cost the whole chip. The time 5.9 is cut to 5.
    const auto m = decode_member(
        {{"roles", BackendArray{BackendObject{{"roleId", "r"}, {"name", "N"}, {"color", 5}}, "str"}},
         {"lastSeenAt", 5.9},
         {"isOwner", true}});
    EXPECT_EQ(m.roles, (std::vector<RoleChip>{{"r", "N", ""}}));
    EXPECT_EQ(m.last_seen_at, 5);
    EXPECT_TRUE(m.is_owner);
    // A single role object in place of an array gives no chips; it is not taken as a list of one.
    EXPECT_TRUE(decode_member({{"roles", BackendObject{{"roleId", "r"}}}}).roles.empty());
}

TEST(MemberRecords, VoiceParticipant) {
    EXPECT_EQ(reshape_voice_participant(rest_json(R"({"user_id":"u","display_name":"Ann","joined_at":17})")),
              BackendValue(BackendObject{{"userId", "u"}, {"displayName", "Ann"}, {"joinedAt", 17.0}}));
    // The join time must be a number: the text "17" reads as 0, unlike a server's `created_at`,
    // where numeric text is parsed.
    EXPECT_EQ(member_at(reshape_voice_participant(rest_json(R"({"joined_at":"17"})")), "joinedAt"), BackendValue(0.0));
}

// A streamed member's name and a role's name keep their first 256 characters.
TEST(ServerRecords, StreamedMemberAndRoleNamesAreCut) {
    // Each name below starts with these 256 characters and goes on with something else, by 100,000
    // characters or by just one, so the checks catch both a missing cut and a cut at the wrong
    // place.
    const std::string name(256, 'm');
    RestValue reply = rest_json(R"({"members":[{"user_id":"u1","role_ids":["r2"]}],
        "roles":[{"id":"r2","color":"#0f0","position":2}],"server":{"id":"s1","owner_id":"u9"}})");
    reply["members"][0]["display_name"] = name + std::string(100000, 'x');
    reply["members"][0]["username"] = name + "y";
    reply["roles"][0]["name"] = name + "z";
    // The value is written back to text because the limit is tested on the road that reads text.
    const auto streamed = read_server_members(reply.dump());
    ASSERT_TRUE(streamed) << streamed.error();
    const auto members = member_records(streamed->entries, streamed->owner_id, streamed->roles, api_base, {});
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].display_name, name);
    EXPECT_EQ(members[0].username, name);
    ASSERT_EQ(members[0].roles.size(), 1u);
    EXPECT_EQ(members[0].roles[0].name, name);
}

namespace {

//! The member entries of a detail as the road before read them: the whole document built by
//! the JSON reader, each object entry of its member list read as a value.
std::vector<MemberEntry> entries_read_whole(const RestValue& whole) {
    // Non-object elements are skipped, as the text reader skips them, so that the two lists line
    // up index by index.
    std::vector<MemberEntry> out;
    for (const auto& entry : json_array_at(whole, "members"))
        if (entry.is_object()) out.push_back(read_member_entry(entry));
    return out;
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

//! Member entries of every shape the readers take, as a detail's text holds them.
std::vector<std::string> member_entry_texts() {
    // The order matters: the tests check entries by index, so a new shape put in the middle shifts
    // those checks. Of the 27 texts, 22 are objects; the numbers, strings, arrays, booleans and
    // nulls among them must be skipped, and the expected count of 22 has to change along with the
    // objects here. Several texts repeat a key, escape a key's letters or give a field the wrong
    // type, where a text scanner could easily part from a full parse.
    return {
        R"({"user_id":"u1","display_name":"Ann","username":"ann","avatar_color":"#fff","avatar_storage_key":"k",
            "role":"admin","is_bot":false,"role_ids":["r1","r2"],"joined_at":17})",
        R"({"user_id":"first","user_id":"second","display_name":"A","display_name":"B"})",
        R"({"user":{"id":"u9","display_name":"Nested"},"user":"gone","id":"own"})",
        R"({"user":7,"user":{"id":"u9","is_bot":true}})",
        R"({"user_id":"","display_name":"","user":{"id":"u2","display_name":"Bo","username":"bo","avatar_color":"#123",
            "avatar_storage_key":"ak","role":"moderator","is_bot":true,"user_id":"not-read"}})",
        R"({"user_id":5,"id":"fallback","display_name":7,"username":true,"avatar_color":null,"is_bot":1,
            "role":["admin"],"role_ids":"r2","roleIds":["r3"]})",
        R"({"id":"x","role_ids":[1,"r",null,["r2"],{"a":"r3"},"","r\u0032"]})",
        R"({"role_ids":[],"roleIds":["r3"]})",
        R"({"roleIds":["r3"],"role_ids":{"a":1}})",
        R"({"user_id":"u\u0031","display_name":"\"Q\" \\ \/ \n","username":"\u00e9\ud83d\ude00"})",
        R"({"user\u005fid":"u-esc","display\u005Fname":"Esc"})",
        " { \"user_id\" : \"u s\" ,\n\t\"is_bot\" : true } ",
        R"({"user_id":"long","display_name":")" + repeated("\xC3\xA9", 300) + R"(","username":")" +
            repeated("a", 256) + "\\ud83d\\ude00" + R"(","avatar_color":")" + repeated("\xF0\x9F\x98\x80", 200) + R"("})",
        R"({"display_name":")" + repeated("\\u00e9", 257) + R"("})",
        R"({"role":"owner"})",
        R"({"role":"Admin"})",
        R"({"role":"","user":{"role":"admin"}})",
        R"({"user":{"is_bot":false}})",
        R"({"is_bot":"true","user":{"is_bot":true}})",
        R"({})",
        "7",
        R"("x")",
        R"([1,{"user_id":"u"}])",
        "null",
        "true",
        R"({"user":[{"id":"u"}],"id":"i"})",
        R"({"user":{"user":{"id":"deep"}}})",
    };
}

// Puts a comma between items and none before the first, so that brackets around the result make a
// JSON array of the given texts.
std::string joined(const std::vector<std::string>& items) {
    std::string list;
    for (const auto& item : items) list += (list.empty() ? "" : ",") + item;
    return list;
}

}  // namespace

// The member entries read from the detail's text by the scanner are those the document read
// whole gives, entry for entry, whatever shape the entries take and wherever the list stands.
TEST(MemberRecords, EntriesReadFromTheTextAreThoseOfTheWholeDocument) {
    const std::vector<std::string> entries = member_entry_texts();
    const std::string list = joined(entries);
    // The same entries in different surroundings. A repeated "members" key must replace the
    // earlier list, even when the later value is the number 5, which leaves no entries. The others
    // cover the bare list, a leading byte order mark, an owner id that is no text, roles that are
    // no list, and an empty list.
    const std::string documents[] = {
        R"({"members":[)" + list + "]}",
        R"({"server":{"owner_id":"boss"},"members":[{"user_id":"old"}],"roles":[{"id":"r1","position":1}],"members":[)" +
            list + "]}",
        "[" + list + "]",
        R"({"members":[)" + list + R"(],"members":5})",
        "\xEF\xBB\xBF{\"members\":[" + list + "]}",
        R"({"members":[)" + list + R"(],"server":{"owner_id":7},"roles":"none"})",
        R"({"members":[]})",
    };
    for (const auto& text : documents) {
        const RestValue whole = RestValue::parse(text);
        const auto read = read_server_members(text);
        ASSERT_TRUE(read) << text << ": " << read.error();
        EXPECT_EQ(read->entries, entries_read_whole(whole)) << text;
        const auto* server = rest_member(whole, "server");
        // Without a server object, or with an owner id that is not text such as 7, the owner id is
        // "".
        EXPECT_EQ(read->owner_id, server ? value_get_string(*server, "owner_id") : "") << text;
        // A document that is the list itself holds no roles beside it.
        const auto roles = whole.is_array() ? std::span<const RestValue>() : json_array_at(whole, "roles");
        EXPECT_EQ(read->roles, std::vector<RestValue>(roles.begin(), roles.end())) << text;
    }
    // Each entry alone, and the user id the server's lists look for in it.
    for (const auto& entry : entries) {
        const RestValue value = RestValue::parse(entry);
        // The id lookup must agree for non-objects too, whereas the entry reader below returns a
        // value exactly when the text is an object.
        EXPECT_EQ(member_user_id_text(entry), member_user_id(value)) << entry;
        const auto read = read_member_entry_text(entry);
        ASSERT_EQ(read.has_value(), value.is_object()) << entry;
        if (read) {
            EXPECT_EQ(*read, read_member_entry(value)) << entry;
        }
    }
    // Spot checks of what the whole road gives, so that both cannot be wrong alike.
    const auto read = read_server_members(R"({"members":[)" + list + "]}");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->entries.size(), 22u);
    // With a repeated key the last value wins, as in the full parse.
    EXPECT_EQ(read->entries[1].user_id, "second");
    EXPECT_EQ(read->entries[1].display_name, "B");
    // The nested user object is replaced by the later text "gone", so its id and name are no
    // longer there and the entry's own id is used. The next entry has the reverse order, and there
    // the nested `is_bot` counts.
    EXPECT_EQ(read->entries[2].user_id, "own");
    EXPECT_EQ(read->entries[2].display_name, "");
    EXPECT_TRUE(read->entries[3].is_bot);
    EXPECT_EQ(read->entries[4].platform_role, "moderator");
    EXPECT_EQ(read->entries[4].avatar_storage_key, "ak");
    EXPECT_EQ(read->entries[5].role_ids, (std::vector<std::string>{"r3"}));
    EXPECT_EQ(read->entries[6].role_ids, (std::vector<std::string>{"r", "", "r2"}));
    EXPECT_EQ(read->entries[9].username, "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(read->entries[10].user_id, "u-esc");
    // The limit of 256 counts characters, not bytes: 300 two-byte letters are cut to 256 letters,
    // which is 512 bytes. Escaped letters count the same way, as the entry with 257 of them shows.
    EXPECT_EQ(read->entries[12].display_name, repeated("\xC3\xA9", 256));
    EXPECT_EQ(read->entries[12].username, repeated("a", 256));
    EXPECT_EQ(read->entries[13].display_name, repeated("\xC3\xA9", 256));
    EXPECT_EQ(read->entries[16].platform_role, "admin");
}

namespace {

// Server details of every shape of entry, past the entries the list's room is guessed from
// (longer or shorter than the rest), some down the reader's own road, and some that fail.
std::vector<std::string> member_documents() {
    const std::string list = joined(member_entry_texts());
    const std::string roles = R"("roles":[{"id":"r1","name":"One","position":1},{"id":"r2","name":"Two","position":2},
        {"id":"r3","name":"Crew","color":"#00f","position":3}])";
    const std::string server = R"("server":{"id":"s1","owner_id":"u2"})";
    // One short and one long entry, so that the documents can start with one length and go on with
    // the other.
    const std::string short_entry = R"({"user_id":"s","display_name":"S"})";
    const std::string long_entry = R"({"user_id":"l","display_name":")" + repeated("L", 200) + R"(","role_ids":["r3"]})";
    const auto many = [](const std::string& entry, std::size_t times) {
        return joined(std::vector<std::string>(times, entry));
    };
    // Tests pick documents by index: the first for spot checks and the fourth for the cuts, so
    // their places must stay. The two depth cases sit on either side of the limit: the document,
    // its list and the entry open three levels, so `max_json_depth - 3` brackets just fit and one
    // more fails.
    return {
        R"({"members":[)" + list + "]," + roles + "," + server + "}",
        R"({"members":[)" + list + "," + list + "," + list + "]," + server + "}",
        R"({"members":[)" + many(long_entry, 16) + "," + many(short_entry, 300) + "]," + roles + "}",
        R"({"members":[)" + many(short_entry, 16) + "," + many(long_entry, 100) + "," + list + "]," + server + "}",
        R"({"members":[)" + many(short_entry, 15) + "]," + server + "}",
        "[" + list + "," + list + "]",
        R"({"members":[)" + many(long_entry, 20) + R"(],"members":[)" + list + "]," + server + "}",
        R"({"members":[)" + many(long_entry, 20) + R"(],"members":7})",
        // Left to the reader's own road: a byte order mark, a number the scanner doubts.
        "\xEF\xBB\xBF{\"members\":[" + list + "]," + server + "}",
        R"({"members":[)" + many(short_entry, 20) + R"(,{"user_id":"n","joined_at":1e308}],)" + server + "}",
        R"({"members":[)" + list + R"(],"server":{"owner_id":"u2","size":1e308}})",
        R"({"members":[{"user_id":"deep","role_ids":)" + std::string(max_json_depth - 3, '[') +
            std::string(max_json_depth - 3, ']') + "}]}",
        // Failures.
        R"({"members":[{"user_id":"deep","role_ids":)" + std::string(max_json_depth - 2, '[') +
            std::string(max_json_depth - 2, ']') + "}]}",
        R"({"members":[)" + many(short_entry, 20) + R"(,{"user_id":"x","joined_at":1e400}]})",
        R"({"members":[)" + many(short_entry, 20) + R"(,{"user_id":"bad\x"}]})",
        R"({"members":[)" + many(short_entry, 20) + ",]}",
        R"({"members":[)" + list + "]} x",
        "",
    };
}

}  // namespace

// The records made as each entry is read, in one pass over the text, are those made of the
// entries read first: for every shape of entry, past the entries the list's room is guessed
// from, and down the reader's own road for a text the scanner refuses. A text that fails fails
// with the same error.
TEST(MemberRecords, RecordsReadInOnePassAreThoseMadeOfTheEntries) {
    const std::vector<std::string> documents = member_documents();
    // Holds ids that occur in the documents, so that the join of last-seen times is compared as
    // well and not just zeros.
    const LastSeenMap seen{{"u1", 5.0}, {"second", 7.0}, {"s", 9.0}};
    for (const auto& text : documents) {
        // Two steps and one pass over the same text. They must agree on success first; on failure
        // the error must also be the one the full JSON parser gives, whichever road was taken.
        const auto entries = read_server_members(text);
        const auto records = read_member_records(text, api_base, seen);
        ASSERT_EQ(records.has_value(), entries.has_value()) << text;
        if (!records) {
            EXPECT_EQ(records.error(), entries.error()) << text;
            EXPECT_EQ(records.error(), parse_rest_json(text).error()) << text;
            continue;
        }
        EXPECT_EQ(*records, member_records(entries->entries, entries->owner_id, entries->roles, api_base, seen)) << text;
    }
    // Spot checks of the first document's records.
    const auto records = read_member_records(documents[0], api_base, seen);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 22u);
    // The owner "u2" is the entry with an empty `user_id` and the id in its nested user. It is a
    // bot as well, and still comes first.
    EXPECT_EQ(records->front().user_id, "u2");
    EXPECT_TRUE(records->front().is_owner);
    // Looked up by name because the sort decides its index. Its id "u1" has the last-seen time 5,
    // its key "k" becomes "/files/k", and its roles have no colour, so the chips carry "".
    const auto ann = std::ranges::find(*records, "Ann", &Member::display_name);
    ASSERT_NE(ann, records->end());
    EXPECT_EQ(ann->last_seen_at, 5);
    EXPECT_EQ(ann->avatar_image_url, "https://api.test/files/k");
    EXPECT_EQ(ann->roles, (std::vector<RoleChip>{{"r1", "One", ""}, {"r2", "Two", ""}}));
    // Cut anywhere, a document fails as the reader fails it, or reads as the entries do.
    const std::string& whole = documents[3];
    // Tries a prefix at every 37th byte, starting with the empty text. The cuts take no account of
    // structure, so a prefix can end inside a key, an escape or a multi-byte character.
    for (std::size_t cut = 0; cut < whole.size(); cut += 37) {
        const std::string part = whole.substr(0, cut);
        const auto entries = read_server_members(part);
        const auto cut_records = read_member_records(part, api_base, seen);
        ASSERT_EQ(cut_records.has_value(), entries.has_value()) << cut;
        if (cut_records) {
            EXPECT_EQ(*cut_records, member_records(entries->entries, entries->owner_id, entries->roles, api_base, seen));
        } else {
            EXPECT_EQ(cut_records.error(), entries.error()) << cut;
        }
    }
}

// An entry read as it is checked ends where the scanner ends it and reads as the entry's text
// read apart; what the scanner refuses or doubts, it refuses, so the scanner has the last word.
TEST(MemberRecords, AnEntryCheckedAsItIsReadEndsWhereTheScannerEndsIt) {
    std::vector<std::string> entries = member_entry_texts();
    // Each text breaks one rule of syntax, encoding or number range, apart from 1e308, which is
    // valid JSON that the scanner leaves undecided. The literal with \x01 is split in two because
    // the hex escape would otherwise take the following "b" as another digit.
    const std::string refused[] = {
        R"({"user_id":"u1")",
        R"({"user_id":"u1",})",
        R"({"user_id" "u1"})",
        R"({"user_id":"u1" "display_name":"A"})",
        R"({user_id:"u1"})",
        R"({"user_id":"u\x"})",
        R"({"us\qer_id":"u1"})",
        "{\"user_id\":\"a\x01" "b\"}",
        "{\"user_id\":\"a\xC3\"}",
        "{\"display_name\":\"" + std::string(20, 'a') + "\xED\xA0\x80\"}",
        R"({"user_id":"\ud83d"})",
        R"({"joined_at":1e400})",
        R"({"joined_at":1e308})",
        R"({"joined_at":01})",
        R"({"is_bot":tru})",
        R"({"role_ids":["r1",]})",
        R"({"user":{"id":"u"})",
        R"({"user_id":"u1"}})",
    };
    for (const auto& entry : refused) entries.push_back(entry);
    for (const auto& entry : entries) {
        // The entry is set inside an array, so that it starts past index 0 and something follows
        // it. That is also why the depth passed below is 1: one level is already open.
        const std::string text = "[" + entry + "]";
        // One of the entry texts begins with a space, so the start of the value has to be found
        // and cannot be assumed to be index 1.
        const auto at = json_space_end(text, 1);
        const auto scanned = json_value_end(text, at, 1);
        MemberEntry read;
        // The function is called only at an opening brace; other values get 0 directly. As an
        // entry that is read ends after its brace, 0 can stand for "refused".
        const std::size_t end = text[at] == '{' ? read_checked_member_entry(text, at, 1, read) : 0;
        if (!scanned || text[at] != '{') {
            EXPECT_EQ(end, 0u) << entry;
            continue;
        }
        EXPECT_EQ(end, *scanned) << entry;
        // The text is cut to exactly what the scanner measured, so the separate reader sees the
        // entry without the bracket or anything else behind it.
        const auto apart = read_member_entry_text(text.substr(at, *scanned - at));
        ASSERT_TRUE(apart) << entry;
        EXPECT_EQ(read, *apart) << entry;
    }
    // The levels around the entry count: an entry may open the last level allowed, and nothing
    // inside it may open another.
    const std::string flat = R"({"user_id":"u1"})", nested = R"({"role_ids":["r1"]})";
    MemberEntry read;
    // The third argument is the number of levels already open. The flat entry opens one more, so
    // it fits with `max_json_depth - 1` open and is refused at the full depth.
    EXPECT_EQ(read_checked_member_entry(flat, 0, max_json_depth - 1, read), flat.size());
    EXPECT_EQ(read_checked_member_entry(flat, 0, max_json_depth, read), 0u);
    // The role list inside this entry opens a second level, so its limit is one lower: it fits at
    // `max_json_depth - 2` and fails at `max_json_depth - 1`, where the flat entry still passed.
    EXPECT_EQ(read_checked_member_entry(nested, 0, max_json_depth - 2, read), nested.size());
    EXPECT_EQ(read_checked_member_entry(nested, 0, max_json_depth - 1, read), 0u);
}
