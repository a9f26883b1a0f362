#include "records/value/json_text_cut.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "records/value/rest_json.hpp"

using namespace quorvane::api;

namespace {

std::string cut_in_pieces(std::string_view text, std::size_t limit, const std::vector<std::size_t>& splits) {
    JsonTextCut cut(limit);
    std::string kept;
    std::size_t at = 0;
    for (const std::size_t split : splits) {
        cut.feed(text.substr(at, split - at), kept);
        at = split;
    }
    cut.feed(text.substr(at), kept);
    return kept;
}

}  // namespace

// Every case cut at 4 bytes, fed whole, in two pieces split at every byte, and byte by byte:
// where the pieces end changes nothing.
TEST(JsonTextCut, CutsEveryLongStringBetweenCharactersWhereverThePiecesEnd) {
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
    } cases[] = {
        {"short strings stay", R"({"a":"xy","b":"abcd"})", R"({"a":"xy","b":"abcd"})"},
        {"a long value", R"({"name":"abcdefgh","n":1})", R"({"name":"abcd","n":1})"},
        {"a long key", R"({"abcdefg":1})", R"({"abcd":1})"},
        {"a character of two bytes begun within", "[\"abc\xC3\xA9zz\"]", "[\"abc\xC3\xA9\"]"},
        {"a character of two bytes begun beyond", "[\"abcd\xC3\xA9\"]", "[\"abcd\"]"},
        {"a character of four bytes", "[\"ab\xF0\x9F\x98\x80""cd\"]", "[\"ab\xF0\x9F\x98\x80\"]"},
        {"an escape is whole", R"(["abc\n123"])", R"(["abc\n"])"},
        {"an escape beyond", R"(["abcd\n"])", R"(["abcd"])"},
        {"a unicode escape is whole", R"(["abc\u00e9zz"])", R"(["abc\u00e9"])"},
        {"a surrogate pair stays together", R"(["abc\ud83d\ude00zz"])", R"(["abc\ud83d\ude00"])"},
        {"a surrogate pair beyond", R"(["abcd\ud83d\ude00"])", R"(["abcd"])"},
        {"an escaped quote in the cut part", R"({"a":"abcdef\"gh","b":"x"})", R"({"a":"abcd","b":"x"})"},
        {"an escaped backslash before the end", R"({"a":"abcdef\\","b":"y"})", R"({"a":"abcd","b":"y"})"},
        {"everything else as it came", R"([1, 2.5e3, true, null, {"k": []}] )", R"([1, 2.5e3, true, null, {"k": []}] )"},
        {"text that is no JSON", "Denied\n", "Denied\n"},
        {"a malformed escape ends at its first bad byte", R"(["ab\u12"],"abcdefg")", R"(["ab\u12"],"abcd")"},
        {"continuation bytes past the limit stay with their character", "[\"abcd\x80\x80" "e\",\"xy\"]",
         "[\"abcd\x80\x80\",\"xy\"]"},
        {"a stray continuation byte leaves a pair together", "[\"abc\\ud83d\x80\\ude00zz\"]",
         "[\"abc\\ud83d\x80\\ude00\"]"},
        {"runs between escapes", R"(["a\tb\tcdef","\\\\abcdef"])", R"(["a\tb","\\\\"])"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cut_in_pieces(c.text, 4, {}), c.kept) << c.name;
        for (std::size_t split = 0; split <= c.text.size(); ++split)
            EXPECT_EQ(cut_in_pieces(c.text, 4, {split}), c.kept) << c.name << ", split at " << split;
        std::vector<std::size_t> every;
        for (std::size_t i = 1; i < c.text.size(); ++i) every.push_back(i);
        EXPECT_EQ(cut_in_pieces(c.text, 4, every), c.kept) << c.name << ", byte by byte";
        // What is kept of a document is a document.
        if (parse_rest_json(c.text)) {
            EXPECT_TRUE(parse_rest_json(c.kept)) << c.name;
        }
    }
}

// Strings longer than a word, where the cut looks for their ends eight bytes at a time: cut at
// 12 bytes as they are whether they come whole, split anywhere or byte by byte (which looks a
// byte at a time).
TEST(JsonTextCut, LongRunsAreCutAsShortOnesWhereverTheyEnd) {
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
    } cases[] = {
        {"a long run", R"(["abcdefghijklmnopqrstuvwxyz"])", R"(["abcdefghijkl"])"},
        {"runs of exactly a word", R"(["abcdefgh","12345678"])", R"(["abcdefgh","12345678"])"},
        {"an escaped quote within the limit", R"({"k":"abcdefghij\"klmnop","n":"0123456789abcdef"})",
         R"({"k":"abcdefghij\"","n":"0123456789ab"})"},
        {"an escape after a word", R"(["abcdefgh\nijklmnopq"])", R"(["abcdefgh\nij"])"},
        {"a character across the limit stays whole", "[\"abcdefghijk\xC3\xA9xyz\"]", "[\"abcdefghijk\xC3\xA9\"]"},
        {"a character of four bytes after a word", "[\"abcdefghij\xF0\x9F\x98\x80zz\"]",
         "[\"abcdefghij\xF0\x9F\x98\x80\"]"},
        {"escapes on a word's edge", R"(["abcdefg\\hijklmno\\pq"])", R"(["abcdefg\\hij"])"},
        {"a long text outside strings", R"([12345678901234567890, true, false, null, "abcdefghijklmn"])",
         R"([12345678901234567890, true, false, null, "abcdefghijkl"])"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cut_in_pieces(c.text, 12, {}), c.kept) << c.name;
        for (std::size_t split = 0; split <= c.text.size(); ++split)
            EXPECT_EQ(cut_in_pieces(c.text, 12, {split}), c.kept) << c.name << ", split at " << split;
        std::vector<std::size_t> every;
        for (std::size_t i = 1; i < c.text.size(); ++i) every.push_back(i);
        EXPECT_EQ(cut_in_pieces(c.text, 12, every), c.kept) << c.name << ", byte by byte";
    }
}

// The shipped limit: a name of 10 MB coming in pieces of 64 KB is kept to the limit, and no more
// than that is ever appended; the text of an encrypted message of the longest kind is kept whole.
TEST(JsonTextCut, AReplyOfTenMegabytesKeepsTheLimitOfItsName) {
    JsonTextCut cut;
    std::string kept;
    cut.feed(R"({"friends":[{"display_name":")", kept);
    const std::string piece(64 * 1024, 'n');
    for (int i = 0; i < 160; ++i) {
        cut.feed(piece, kept);
        ASSERT_LE(kept.size(), reply_string_limit + 64);
    }
    cut.feed(R"(","id":"u-long"}]})", kept);
    const auto read = parse_rest_json(kept);
    ASSERT_TRUE(read) << read.error();
    const auto& name = (*read)["friends"][0]["display_name"].get_ref<const std::string&>();
    EXPECT_EQ(name, std::string(reply_string_limit, 'n'));
    EXPECT_EQ((*read)["friends"][0]["id"], "u-long");

    JsonTextCut whole;
    std::string message = R"({"content":")" + std::string(60 * 1024, 'm') + R"("})";
    std::string kept_message;
    whole.feed(message, kept_message);
    EXPECT_EQ(kept_message, message);
}
