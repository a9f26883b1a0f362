/*
 * Checks how loosely shaped JSON messages become backend objects and how such objects become typed
 * records. Reshaping is lenient: it tries alternative keys, converts values and fills in defaults,
 * while decoding is strict about types. One test chains the two steps, so a change to the reshaped
 * keys or time units also shows up in the decoder. Other tests cover purge replies, search labels
 * and the bounded memory of the user's own reactions.
 */
#include "records/message_records.hpp"
#include "records/value/json_readers.hpp"

#include <gtest/gtest.h>

#include "records/rest_values.hpp"

#include <limits>

using namespace quorvane::api;
using quorvane::testing::files_base;
using nlohmann::json;

namespace {

// Returns the object by value because the reshaped value is a temporary that ends with this
// statement; a reference into it would dangle.
BackendObject reshape(const char* body) { return *reshape_message(files_base, json::parse(body)).as_object(); }

// The result refers into `o` or to the static marker. Passing a temporary object works inside one
// comparison, but the reference must not be kept beyond it.
const BackendValue& message_field(const BackendObject& o, std::string_view key) {
    static const BackendValue none{"<none>"};
    auto it = o.find(key);
    return it == o.end() ? none : it->second;
}
}  // namespace

// Which key wins depends on the field. An empty authorId stops the search and yields "", whereas
// an empty avatar URL gives way to the storage key. An edited_at of "" or false still marks the
// message edited, null does not, and edited = 0 does not overrule a given edited_at.
TEST(ReshapeMessage, AlternativeKeysAndPaths) {
    struct Case {
        const char* body;
        const char* key;
        BackendValue want;
    } cases[] = {
        {R"({"author": {"id": "u1"}})", "authorId", "u1"},
        {R"({"author_id": 42, "author": {"id": "u1"}})", "authorId", "42"},
        {R"({"authorId": "", "author": {"id": "u1"}})", "authorId", ""},
        {R"({"message_id": "m2"})", "id", "m2"},
        {R"({"author": {"display_name": "Ann"}})", "authorName", "Ann"},
        {R"({"author_avatar_url": "", "author_avatar_storage_key": "k1"})", "authorAvatarImageUrl",
         "https://b.test/files/k1"},
        {R"({"author_avatar_url": "https://x/a.png", "author_avatar_key": "k1"})", "authorAvatarImageUrl",
         "https://x/a.png"},
        {R"({"author": {"avatar_storage_key": "k2"}})", "authorAvatarImageUrl", "https://b.test/files/k2"},
        {R"({"attachmentKey": "f"})", "attachmentUrl", "https://b.test/files/f"},
        {R"({"author": {"is_bot": 1}})", "authorIsBot", true},
        {R"({"kind": ""})", "kind", "text"},
        {R"({"kind": 5})", "kind", "5"},
        {R"({})", "kind", "text"},
        {R"({"kind": "call"})", "kind", "call"},
        {R"({"edited_at": ""})", "edited", true},
        {R"({"edited_at": false})", "edited", true},
        {R"({"edited_at": null})", "edited", false},
        {R"({"edited": 0, "edited_at": "2024"})", "edited", true},
        {R"({"edited": true})", "edited", true},
        {R"({"encrypted": "true"})", "encrypted", false},
        {R"({"created_at": 1700000000})", "sentAt", 1700000000000.0},
        {R"({"body": "ciphertext=="})", "body", "ciphertext=="},
    };
    // Author id 42 comes out as the text "42", and created_at 1700000000, in seconds, as
    // 1700000000000.0 in milliseconds. The number 1 reads as a true is_bot, but the text "true"
    // does not make a message encrypted.
    for (const auto& c : cases) EXPECT_EQ(message_field(reshape(c.body), c.key), c.want) << c.body << " " << c.key;
}

TEST(ReshapeMessage, EveryKeyAlwaysPresent) {
    // A body that is an array, null or bare text gives the same defaults as an empty object,
    // without an error.
    for (const char* body : {"{}", "[1]", "null", "\"x\""}) {
        auto o = reshape(body);
        EXPECT_EQ(o.size(), 15u) << body;
        EXPECT_EQ(message_field(o, "kind"), BackendValue{"text"});
        EXPECT_EQ(message_field(o, "reactions"), BackendValue{BackendArray{}});
        EXPECT_EQ(message_field(o, "sentAt"), BackendValue{0.0});
        EXPECT_FALSE(o.contains("replyTo"));
    }
}

// The id of the answered message is not enough for a preview: "m1" with an empty snippet gives no
// key, while a snippet on its own does. A reply object beats a plain id, and inside it snippet
// beats body, so "s" and "b" together yield "s".
TEST(ReshapeMessage, ReplyTo) {
    struct Case {
        const char* body;
        BackendValue want;  // "<none>" when no replyTo key
    } cases[] = {
        {R"({"reply_to": "m1", "replyTo": {"author_name": "Ann", "body": "hi"}})",
         BackendObject{{"authorName", "Ann"}, {"snippet", "hi"}, {"encrypted", false}}},
        {R"({"reply_to": {"authorName": "Bo", "snippet": "s", "body": "b", "encrypted": true}})",
         BackendObject{{"authorName", "Bo"}, {"snippet", "s"}, {"encrypted", true}}},
        {R"({"reply_to_snippet": "hi"})", BackendObject{{"authorName", ""}, {"snippet", "hi"}, {"encrypted", false}}},
        {R"({"reply_to": "m1", "reply_to_author_name": "Cy", "reply_to_encrypted": 1})",
         BackendObject{{"authorName", "Cy"}, {"snippet", ""}, {"encrypted", true}}},
        {R"({"reply_to": "m1", "reply_to_snippet": ""})", "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(message_field(reshape(c.body), "replyTo"), c.want) << c.body;
}

TEST(ReshapeMessage, Reactions) {
    // Entry 7 is no object, yet it keeps its place as a blank reaction: three entries in, three
    // out. The decoder drops such entries instead.
    auto o = reshape(R"({"reactions": [{"emoji": "x", "count": "3", "reactedByMe": true}, 7,
                                       {"emoji": 1, "count": 2.5, "reacted_by_me": 0}]})");
    EXPECT_EQ(message_field(o, "reactions"),
              (BackendValue{BackendArray{
                  BackendObject{{"emoji", "x"}, {"count", 3.0}, {"reactedByMe", true}},
                  BackendObject{{"emoji", ""}, {"count", 0.0}, {"reactedByMe", false}},
                  BackendObject{{"emoji", "1"}, {"count", 2.5}, {"reactedByMe", false}},
              }}));
    EXPECT_EQ(message_field(reshape(R"({"reactions": {"emoji": "x"}})"), "reactions"), BackendValue{BackendArray{}});
}

// Decoding does not convert the way reshaping does: neither the number 1 nor the text "true"
// counts as true, and kind 3 gives "" rather than "text".
TEST(DecodeMessage, StrictRulesAndNestedRecords) {
    auto m = decode_message({
        {"id", "m1"},
        {"authorIsBot", 1},
        {"encrypted", "true"},
        {"sentAt", 1.7e12},
        {"kind", 3},
        {"reactions", BackendArray{BackendObject{{"emoji", "a"}, {"count", -3}, {"reactedByMe", true}}, "skip",
                                   BackendObject{{"emoji", "b"}, {"count", 5e9}}}},
        {"replyTo", BackendObject{}},
        {"pinned", true},
    });
    EXPECT_EQ(m.id, "m1");
    EXPECT_FALSE(m.author_is_bot);
    EXPECT_FALSE(m.encrypted);
    EXPECT_EQ(m.sent_at, 1'700'000'000'000);
    EXPECT_EQ(m.kind, "");
    // Counts are clamped to the unsigned 32-bit range instead of wrapping: -3 becomes 0 and 5e9
    // becomes 4294967295. A missing reactedByMe reads as false.
    EXPECT_EQ(m.reactions, (std::vector<Reaction>{{"a", 0, true}, {"b", 4'294'967'295u, false}}));
    // An empty object still yields a preview with default fields, while the text "m0" further down
    // yields none.
    EXPECT_EQ(m.reply_to, ReplyPreview{});
    EXPECT_TRUE(m.pinned);
    EXPECT_FALSE(m.att_key);

    EXPECT_EQ(decode_message({{"sentAt", "1700000000000"}, {"replyTo", "m0"}}).sent_at, 0);
    EXPECT_FALSE(decode_message({{"replyTo", "m0"}}).reply_to);

    // A reshaped listing entry round-trips through the decoder.
    auto back = decode_message(reshape(R"({"id": "m9", "reply_to_snippet": "hi", "created_at": 1700000000})"));
    EXPECT_EQ(back.id, "m9");
    EXPECT_EQ(back.kind, "text");
    EXPECT_EQ(back.sent_at, 1'700'000'000'000);
    EXPECT_EQ(back.reply_to, (ReplyPreview{"", "hi"}));
}

TEST(DecodeMessage, PinnedRow) {
    // A pinned row carries its text in snippet, and its body key is not used. Kind and pinned are
    // absent here, so the decoder itself supplies "text" and true.
    auto m = decode_pinned_message({{"snippet", "hello"}, {"sentAt", 5}, {"id", "p1"}, {"encrypted", true},
                                    {"body", "ignored"}});
    Message want;
    want.id = "p1";
    want.body = "hello";
    want.kind = "text";
    want.encrypted = true;
    want.pinned = true;
    want.sent_at = 5;
    EXPECT_EQ(m, want);
}

// Purged is clamped to the unsigned 64-bit range: -2.0 gives 0 and 1e30 the maximum, while the
// text "4" counts as 0. Done reads as true when missing or ill-typed, such as "no"; it takes the
// boolean false to clear it. A reply that is an array is an error, and error texts are made
// readable, which strips "Uncaught Error: ".
TEST(PurgeResult, Decode) {
    struct Case {
        BackendReply reply;
        std::expected<PurgeResult, std::string> want;
    } cases[] = {
        {BackendReply::ok(BackendObject{{"purged", 3.0}}), PurgeResult{3, true}},
        {BackendReply::ok(BackendObject{{"done", false}}), PurgeResult{0, false}},
        {BackendReply::ok(BackendObject{{"purged", -2.0}, {"done", "no"}}), PurgeResult{0, true}},
        {BackendReply::ok(BackendObject{{"purged", 1e30}}), PurgeResult{std::numeric_limits<std::uint64_t>::max(), true}},
        {BackendReply::ok(BackendObject{{"purged", std::int64_t{7}}}), PurgeResult{7, true}},
        {BackendReply::ok(BackendObject{{"purged", std::int64_t{-1}}}), PurgeResult{0, true}},
        {BackendReply::ok(BackendObject{{"purged", "4"}}), PurgeResult{0, true}},
        {BackendReply::ok(BackendArray{}), std::unexpected(std::string("Unexpected server response"))},
        {BackendReply::error_message("Uncaught Error: Not a member"), std::unexpected(std::string("Not a member"))},
        {BackendReply::error_message("fetch: connection reset"),
         std::unexpected(std::string("Network error \u2014 check your connection and try again"))},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_purge_result(c.reply), c.want) << debug_string(c.reply.value);
}

TEST(MessageSearchHit, Label) {
    // Separators stay even around missing parts, so a hit with just a body reads "# · : hey".
    EXPECT_EQ(decode_message_search_hit({{"body", "hey"}}), (MessageSearchHit{"", "# \u00B7 : hey", ""}));
    EXPECT_EQ(decode_message_search_hit({{"conversationId", "c"}, {"conversationName", "general"},
                                         {"authorName", "Ann"}, {"body", "hi"}, {"messageId", "m"}}),
              (MessageSearchHit{"c", "#general \u00B7 Ann: hi", "m"}));
}

TEST(ReactionFlags, RecordsPagesAndToggles) {
    ReactionFlags flags;
    auto page = json::parse(R"([
        {"id": "m1", "reactions": [{"emoji": "x", "reactedByMe": true}, {"emoji": "y", "reacted_by_me": false},
                                   {"emoji": "", "reactedByMe": true}, {"emoji": 7, "reactedByMe": 1}]},
        {"id": "", "reactions": [{"emoji": "z", "reactedByMe": true}]},
        {"message_id": "m2", "reactions": "none"},
        {"message_id": "m3", "reactions": [{"emoji": "x", "reacted_by_me": "yes", "reactedByMe": true}]}
    ])");
    flags.record_page(page.get_ref<const json::array_t&>());
    // A pair is stored even when its flag is false, as for (m1,y); an empty message id or emoji is
    // skipped. Since get also gives false for unknown pairs, the size is what shows the
    // difference.
    EXPECT_EQ(flags.size(), 4u);  // (m1,x) (m1,y) (m1,7) (m3,x)
    EXPECT_TRUE(flags.get("m1", "x"));
    EXPECT_FALSE(flags.get("m1", "y"));
    EXPECT_TRUE(flags.get("m1", "7"));
    EXPECT_TRUE(flags.get("m3", "x"));  // a text flag is skipped, the next key decides
    EXPECT_FALSE(flags.get("", "z"));

    flags.set("m1", "x", false);
    EXPECT_FALSE(flags.get("m1", "x"));
}

// Emptying the memory after recording a page would forget the page the user is looking at: a
// toggle of their own reaction on it would then send "add" instead of "remove".
TEST(ReactionFlags, MakesRoomBeforeRecordingAPage) {
    ReactionFlags flags;
    json filler = json::array();
    for (int i = 0; i < 9'999; ++i)
        filler.push_back({{"id", "old" + std::to_string(i)}, {"reactions", {{{"emoji", "x"}, {"reactedByMe", true}}}}});
    flags.record_page(filler.get_ref<const json::array_t&>());
    ASSERT_EQ(flags.size(), 9'999u);

    // Re-recording known pairs and adding one new pair reaches exactly the limit: nothing is lost.
    auto one = json::parse(R"([{"id": "m1", "reactions": [{"emoji": "x", "reactedByMe": true}]},
                               {"id": "old0", "reactions": [{"emoji": "x", "reactedByMe": false}]}])");
    // Pairs already held must not count towards the room needed: 9999 held plus one new pair is
    // 10000, which fits. Counting both entries of this page would give 10001 and empty the memory
    // too early.
    flags.record_page(one.get_ref<const json::array_t&>());
    EXPECT_EQ(flags.size(), ReactionFlags::limit);
    EXPECT_FALSE(flags.get("old0", "x"));
    EXPECT_TRUE(flags.get("old1", "x"));

    // The next new pair would go over the limit: the old pairs go, the new page stays.
    auto visible = json::parse(R"([{"id": "m2", "reactions": [{"emoji": "y", "reactedByMe": true}]}])");
    flags.record_page(visible.get_ref<const json::array_t&>());
    EXPECT_EQ(flags.size(), 1u);
    EXPECT_TRUE(flags.get("m2", "y"));
    EXPECT_FALSE(flags.get("old1", "x"));
}

TEST(ReactionFlags, ClearForgetsEveryPair) {
    ReactionFlags flags;
    auto page = json::parse(R"([{"id": "proc-m", "reactions": [{"emoji": "p", "reactedByMe": true}]}])");
    flags.record_page(page.get_ref<const json::array_t&>());
    EXPECT_TRUE(flags.get("proc-m", "p"));
    flags.clear();
    EXPECT_FALSE(flags.get("proc-m", "p"));
    EXPECT_EQ(flags.size(), 0u);
}
