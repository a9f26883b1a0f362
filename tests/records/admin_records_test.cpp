/*
 * Feeds small JSON entries and replies through the conversions behind the admin, report, bot and
 * file URL records. The work has two stages: reshape functions turn a REST entry with varying key
 * spellings into an object with fixed camelCase keys, and decode functions turn such objects, or
 * the reply around them, into typed records. Reshaping fills gaps with defaults, while decoding a
 * reply fails when it is an error or has the wrong outer type. The functions get all their input
 * as arguments, the current time included, so the tables need no server or clock.
 */
#include "records/admin_records.hpp"
#include "records/value/file_url.hpp"
#include "records/report_bot_records.hpp"

#include <gtest/gtest.h>

#include "records/rest_values.hpp"

#include <limits>
#include <vector>
#include <nlohmann/json.hpp>

using namespace quorvane::api;
using quorvane::testing::rest_json;
using quorvane::testing::member_at;
using quorvane::testing::api_base;

namespace {

// Milliseconds since the epoch. A fixed value lets the last-seen cases sit exactly on the 90
// second edge.
constexpr std::int64_t now = 1'700'000'000'000;

}  // namespace

TEST(AdminRecords, DecodeStats) {
    // Numbers lose their fraction, so 12.9 becomes 12, and a number held in a string is not
    // parsed: "3" leaves online at 0.
    const auto stats = decode_admin_stats(BackendReply::ok(BackendObject{{"totalUsers", 12.9}, {"online", "3"},
                                                                         {"servers", std::int64_t{4}}}));
    ASSERT_TRUE(stats);
    EXPECT_EQ(*stats, (AdminStats{12, 0, 0, 0, 0, 4}));
    // An empty object is a valid reply with every count 0; an array or an error reply gives no
    // stats at all.
    EXPECT_EQ(decode_admin_stats(BackendReply::ok(BackendObject{})), AdminStats{});
    EXPECT_FALSE(decode_admin_stats(BackendReply::ok(BackendArray{})));
    EXPECT_FALSE(decode_admin_stats(BackendReply::error_message("no")));
}

TEST(AdminRecords, ExpiryPairs) {
    // The first key wins only when it is above zero; otherwise the second is taken as it stands,
    // even when negative: -1 and -7 give -7. With no second key the result is 0. 1e300 is clamped
    // to the largest int64, since converting an out-of-range double is undefined in C++.
    struct Case {
        BackendObject object;
        std::int64_t ban;
    } cases[] = {
        {{{"banExpiresAt", 0.0}, {"bannedUntil", 1.7e12}}, 1'700'000'000'000},
        {{{"banExpiresAt", 5.0}, {"bannedUntil", 9.0}}, 5},
        {{{"banExpiresAt", -1.0}, {"bannedUntil", -7.0}}, -7},
        {{{"banExpiresAt", -1.0}}, 0},
        {{}, 0},
        {{{"bannedUntil", 1e300}}, std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_admin_user(c.object).ban_expires_at, c.ban) << debug_string(c.object);
        BackendObject mute;
        // Renames the ban keys to their mute counterparts, so one table holds both decoders to the
        // same rule.
        for (const auto& [k, v] : c.object) mute[k == "banExpiresAt" ? "muteExpiresAt" : "mutedUntil"] = v;
        const auto info = decode_admin_user_info(BackendReply::ok(mute));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->mute_expires_at, c.ban) << debug_string(mute);
    }
}

TEST(AdminRecords, DecodeInfo) {
    EXPECT_FALSE(decode_admin_user_info(BackendReply::ok("x")));
    EXPECT_FALSE(decode_admin_user_info(BackendReply::error_data(nullptr)));
    // Entries of serverNames that are not strings are dropped one by one, without failing the
    // record.
    const auto info = decode_admin_user_info(BackendReply::ok(
        BackendObject{{"serverNames", BackendArray{"A", 1, nullptr, "B"}}, {"isBot", std::int64_t{1}}, {"online", true}}));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->server_names, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(info->is_bot);  // strict flags: only a Boolean counts
    EXPECT_TRUE(info->online);
    // A list of the wrong type counts as empty; the rest of the record still decodes.
    EXPECT_TRUE(decode_admin_user_info(BackendReply::ok(BackendObject{{"serverNames", "A"}}))->server_names.empty());
}

TEST(AdminRecords, SplitAsciiLetters) {
    // Letters are gathered in order from the whole string, not just from its start: a, b and the
    // later C give "abC". Digits, the underscore and both bytes of the accented letter go to the
    // second part unchanged.
    EXPECT_EQ(split_ascii_letters("ab12_C\xC3\xA9"), (std::pair<std::string, std::string>{"abC", "12_\xC3\xA9"}));
}

// A username is dropped when it is ten digits mixed with few lower-case letters, wherever they
// stand: "0a1234b56789c" splits into "abc" and "0123456789". Four letters, upper-case letters,
// nine digits or an underscore keep the entry. Email domains are compared whole and without regard
// to case, so myexample.com is not taken for example.com.
TEST(AdminRecords, KeepInAdminList) {
    struct Case {
        const char* entry;
        bool keep;
    } cases[] = {
        {R"({"id":"u","username":"alice"})", true},
        {R"({"id":"u","username":"alice","is_bot":true})", false},
        {R"({"id":"u","username":"alice","is_bot":false,"isBot":true})", false},
        {R"({"id":"u","username":"alice","is_bot":"true"})", true},
        {R"({"id":"u","username":"alice","email":"A@Example.COM"})", false},
        {R"({"id":"u","username":"alice","email":"a@example.org"})", false},
        {R"({"id":"u","username":"alice","email":"a@example.net"})", true},
        {R"({"id":"u","username":"alice","email":"a@myexample.com"})", true},
        {R"({"id":"u","username":"alice","email":7})", true},
        {R"({"id":"u","username":"ab0123456789"})", false},
        {R"({"id":"u","username":"0123456789"})", false},
        {R"({"id":"u","username":"0a1234b56789c"})", false},
        {R"({"id":"u","username":"abcd0123456789"})", true},
        {R"({"id":"u","username":"AB0123456789"})", true},
        {R"({"id":"u","username":"ab012345678"})", true},
        {R"({"id":"u","username":"ab_0123456789"})", true},
        {R"({"id":"u","username":""})", false},
        {R"({"id":"","userId":"u","username":"alice"})", false},
        {R"({"id":5,"user_id":"u","username":"alice"})", true},
        {R"({"username":"alice"})", false},
        {R"("x")", false},
    };
    // An id that is an empty string still counts as given and drops the entry, while a numeric id
    // is passed over and user_id is used.
    for (const auto& c : cases) EXPECT_EQ(keep_in_admin_list(rest_json(c.entry)), c.keep) << c.entry;
}

TEST(AdminRecords, ReshapeAdminUser) {
    // The numeric id gives way to user_id, the missing display name to the username, and "yes" is
    // not a Boolean, so muted is false. Times are more lenient than flags: the string
    // "1700000000.4" is parsed as seconds and becomes 1700000000400 ms.
    EXPECT_EQ(reshape_admin_user(rest_json(R"({"id":5,"user_id":"u","username":"al","ban_expires_at":1700000000,
        "banned":true,"muted":"yes","muteExpiresAt":"1700000000.4"})")),
              BackendValue(BackendObject{{"userId", "u"},
                                         {"username", "al"},
                                         {"displayName", "al"},
                                         {"role", "user"},
                                         {"banned", true},
                                         {"banExpiresAt", 1700000000000.0},
                                         {"muted", false},
                                         {"muteExpiresAt", 1700000000400.0}}));
    // An empty id is kept and hides user_id, whereas an empty role falls back to "user".
    EXPECT_EQ(member_at(reshape_admin_user(rest_json(R"({"id":"","user_id":"u"})")), "userId"), BackendValue(""));
    EXPECT_EQ(member_at(reshape_admin_user(rest_json(R"({"role":""})")), "role"), BackendValue("user"));
    EXPECT_EQ(member_at(reshape_admin_user(rest_json(R"({"role":"staff"})")), "role"), BackendValue("staff"));

    // The unit is judged by size: 1700000000 is read as seconds and multiplied by 1000, while
    // 999999999 and 100000000000 stay as they are. Text that is no number lets the next key
    // decide.
    struct Time {
        const char* entry;
        double ms;
    } times[] = {
        {R"({"ban_expires_at":"soon","banned_until":1700000000})", 1700000000000.0},
        {R"({"ban_expires_at":999999999})", 999999999.0},
        {R"({"ban_expires_at":100000000000})", 100000000000.0},
        {R"({})", 0.0},
    };
    for (const auto& t : times) EXPECT_EQ(member_at(reshape_admin_user(rest_json(t.entry)), "banExpiresAt"), BackendValue(t.ms)) << t.entry;
}

TEST(AdminRecords, ReshapeUserDetail) {
    // Unlike the list entry above, a missing role stays empty here. The storage key wins over
    // avatar_url, and the count "4" is accepted as a number.
    const auto out = reshape_user_detail(api_base, rest_json(R"({"id":"u","username":"al","display_name":"Al","isBot":true,
        "avatar_storage_key":"k","avatar_url":"http://x","created_at":1600000000,"friends_count":"4",
        "server_names":["A",2,"B"],"presence":"idle"})"),
                                         now);
    EXPECT_EQ(member_at(out, "role"), BackendValue(""));
    EXPECT_EQ(member_at(out, "isBot"), BackendValue(true));
    EXPECT_EQ(member_at(out, "avatarImageUrl"), BackendValue("https://api.test/files/k"));
    EXPECT_EQ(member_at(out, "createdAt"), BackendValue(1600000000000.0));
    EXPECT_EQ(member_at(out, "friendCount"), BackendValue(4.0));
    EXPECT_EQ(member_at(out, "serverNames"), BackendValue(BackendArray{"A", "B"}));
    EXPECT_EQ(member_at(out, "online"), BackendValue(true));
    // The exact size catches a key added or lost by accident. The presence text only feeds the
    // online flag and is not passed on.
    EXPECT_EQ(out.as_object()->size(), 18u);
    EXPECT_EQ(out.find("presence"), nullptr);

    EXPECT_EQ(member_at(reshape_user_detail(api_base, rest_json(R"({"avatar_storage_key":"","avatar_url":"http://x/a"})"), now),
                 "avatarImageUrl"),
              BackendValue("http://x/a"));
    // A null server_names still decides and gives an empty list; serverNames is read only when the
    // other key is absent.
    EXPECT_EQ(member_at(reshape_user_detail(api_base, rest_json(R"({"server_names":null,"serverNames":["A"]})"), now), "serverNames"),
              BackendValue(BackendArray{}));
    EXPECT_EQ(member_at(reshape_user_detail(api_base, rest_json(R"({"serverNames":["A"]})"), now), "serverNames"),
              BackendValue(BackendArray{"A"}));

    // Either the status text or a recent last_seen_at can make a user online. Seconds are scaled
    // first: 1699999990 becomes 1699999990000, which is 10000 ms before now. An empty status
    // leaves the decision to the time, and a time of 0 means never seen.
    struct Online {
        const char* entry;
        bool online;
    } cases[] = {
        {R"({"presence_status":"Online"})", true},
        {R"({"presence":"Idle"})", false},
        {R"({"status":"dnd"})", true},
        {R"({"presence":"invisible","last_seen_at":1699999990})", true},   // ten seconds ago, in seconds
        {R"({"presence":"offline","last_seen_at":1699999910000})", false},  // exactly 90 s ago
        // The backend's "offline" is final however recently the user was seen.
        {R"({"presence":"offline","last_seen_at":1699999910001})", false},
        {R"({"presence":"","last_seen_at":1699999990000})", true},
        {R"({"last_seen_at":1700000060000})", true},                        // in the future
        {R"({"last_seen_at":0})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(member_at(reshape_user_detail(api_base, rest_json(c.entry), now), "online"), BackendValue(c.online)) << c.entry;
}

TEST(ReportRecords, Reshape) {
    // Empty strings at the top level or in the conversation do not block the fallbacks: message_id
    // gives way to the nested "m1", and the empty name to a label made from the kind "direct". The
    // reporter may be a plain string or an object.
    const auto nested = reshape_report(rest_json(R"({"id":"r1","message_id":"","message":{"id":"m1","body":"hi"},
        "conversation":{"name":"","kind":"direct"},"reporter":"rep","author":{"display_name":"Au"},
        "reason":"spam","status":"dismissed","created_at":1700000000})"));
    EXPECT_EQ(nested, BackendValue(BackendObject{{"reportId", "r1"},
                                                 {"messageId", "m1"},
                                                 {"conversationLabel", "Direct message"},
                                                 {"reporterUsername", "rep"},
                                                 {"authorUsername", "Au"},
                                                 {"messageBody", "hi"},
                                                 {"reason", "spam"},
                                                 {"status", "dismissed"},
                                                 {"createdAt", 1700000000000.0}}));

    // Fallbacks differ by field: an empty body moves on to the message's snippet, but an empty
    // reporter username is kept. For the author, the flat username comes before message_author.
    struct Case {
        const char* entry;
        const char* key;
        const char* value;
    } cases[] = {
        {R"({"id":"r1","message":"m"})", "messageId", "r1"},  // no message object: the entry's own id
        {R"({"conversation_name":"Lobby"})", "conversationLabel", "Lobby"},
        {R"({"conversation":{"kind":"group"}})", "conversationLabel", "Conversation"},
        {R"({"conversation":{"title":"T"}})", "conversationLabel", "T"},
        {R"({"reporter":{"display_name":"D","displayName":"x"}})", "reporterUsername", "D"},
        {R"({"reporter":{"username":"","display_name":"D"}})", "reporterUsername", ""},  // an empty string decides
        {R"({"author":null,"message_author":{"username":"ma"},"username":"flat"})", "authorUsername", "flat"},
        {R"({"message_author":{"username":"ma"}})", "authorUsername", "ma"},
        {R"({"body":"","message":{"snippet":"snip"}})", "messageBody", "snip"},
        {R"({"status":null})", "status", "pending"},
        {R"({"status":""})", "status", "pending"},
    };
    for (const auto& c : cases) EXPECT_EQ(member_at(reshape_report(rest_json(c.entry)), c.key), BackendValue(c.value)) << c.entry;

    // "abc" is no number, so createdAt is read; 5 is too small to be taken for seconds and is not
    // scaled.
    EXPECT_EQ(member_at(reshape_report(rest_json(R"({"created_at":"abc","createdAt":5})")), "createdAt"), BackendValue(5.0));
    // An entry that is not an object still yields a report, filled with defaults.
    const auto bare = reshape_report(rest_json("42"));
    EXPECT_EQ(member_at(bare, "status"), BackendValue("pending"));
    EXPECT_EQ(member_at(bare, "conversationLabel"), BackendValue("Conversation"));
    EXPECT_EQ(member_at(bare, "createdAt"), BackendValue(0.0));
}

TEST(ReportRecords, DecodeList) {
    // The integer entry is skipped without failing the list, and 5.5 is cut to 5.
    const auto list = decode_report_list(
        BackendReply::ok(BackendArray{BackendObject{{"reportId", "r"}, {"createdAt", 5.5}}, std::int64_t{3}}));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].report_id, "r");
    EXPECT_EQ((*list)[0].created_at, 5);
    // The backend's own message is passed on when there is one; a wrong type or an error without a
    // message gets the fixed text.
    EXPECT_EQ(decode_report_list(BackendReply::ok(BackendObject{})).error(), "Unexpected response");
    EXPECT_EQ(decode_report_list(BackendReply::error_data(nullptr)).error(), "Unexpected response");
    EXPECT_EQ(decode_report_list(BackendReply::error_message("Forbidden")).error(), "Forbidden");
    EXPECT_FALSE(decode_report(BackendValue{"x"}));
}

TEST(BotRecords, ReshapeAndDecode) {
    const auto out = reshape_bot(rest_json(R"({"bot_id":"b","username":"bot_x","displayName":"X","avatar_color":"#123"})"));
    EXPECT_EQ(out, BackendValue(BackendObject{
                       {"botId", "b"}, {"username", "bot_x"}, {"displayName", "X"}, {"avatarColor", "#123"}}));
    // Dereferencing is sound because reshape_bot gives an object even for null, as the next check
    // shows.
    EXPECT_EQ(decode_bot(*out.as_object()), (Bot{"b", "bot_x", "X", "#123"}));
    EXPECT_EQ(reshape_bot(rest_json("null")),
              BackendValue(BackendObject{{"botId", ""}, {"username", ""}, {"displayName", ""}, {"avatarColor", ""}}));
}

TEST(BotRecords, UsernameFromName) {
    // Names without the prefix are trimmed and lower-cased, each run of other characters becomes
    // one underscore, and underscores at the ends go before "bot_" is added. A name already
    // starting with "bot_" keeps its underscores as typed, so "bot__x_" is unchanged. The prefix
    // is matched before lower-casing, which is why "BOT_x" becomes "bot_bot_x". Results stop at 32
    // characters, 4 for the prefix and 28 for the rest; a blank name gives an empty string, not a
    // bare prefix.
    struct Case {
        std::string name;
        std::string username;
    } cases[] = {
        {"  My Cool Bot!  ", "bot_my_cool_bot"},
        {"bot_Helper", "bot_helper"},
        {"BOT_x", "bot_bot_x"},
        {"__a__b__", "bot_a_b"},
        {"!!!", "bot_"},
        {" \t ", ""},
        {std::string(40, 'Q'), "bot_" + std::string(28, 'q')},
        {"bot__x_", "bot__x_"},
        {"bot_" + std::string(40, 'a'), "bot_" + std::string(28, 'a')},
        {"bot_\xC3\xA9t\xC3\xA9", "bot__t_"},          // each non-ASCII character is one "_"
        {"caf\xC3\xA9 2", "bot_caf_2"},
        {"\xC2\xA0name\xE3\x80\x80", "bot_name"},     // Unicode blanks are trimmed
    };
    for (const auto& c : cases) EXPECT_EQ(bot_username_from_name(c.name), c.username) << c.name;
}

TEST(FileUrl, Rule) {
    struct Case {
        const char* reference;
        const char* url;
    } cases[] = {
        {"   ", ""},
        {"https://cdn.test/a.png", "https://cdn.test/a.png"},
        {"HTTPS://cdn.test/a.png", "https://api.test/files/HTTPS://cdn.test/a.png"},
        {"/files/k", "https://api.test/files/k"},
        {"files/k", "https://api.test/files/k"},
        {" k ", "https://api.test/files/k"},
        {"/files/", "https://api.test/files/"},
        {"files/", "https://api.test/files/"},
    };
    for (const auto& c : cases) EXPECT_EQ(file_url(api_base, c.reference), c.url) << c.reference;
    // The base is joined untouched, so its own final slash shows up as a second one.
    EXPECT_EQ(file_url("https://api.test/", "k"), "https://api.test//files/k");
}
