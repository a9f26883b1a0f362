/*
 * Holds the JSON scanner against the full reader: the scanner finds where values end in raw text
 * without building them, and may pass only what the reader accepts. The first test compares their
 * verdicts on whole documents, on cut ones and at the depth limit. The next ones check string
 * decoding and the walks over members and items, the walks running on text the scanner has passed
 * first. The last compares the word-at-a-time byte searches with plain loops at each position in a
 * short text.
 */
#include "records/value/json_scan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/value/rest_json.hpp"

using namespace quorvane::api;

namespace {

//! Whether the scanner passes the text as one whole document.
bool scanner_passes(std::string_view text) {
    // The value must start exactly at the given offset, so leading white space is skipped first;
    // the last argument is the number of levels already open around it.
    const auto end = json_value_end(text, json_space_end(text, 0), 0);
    // json_value_end stops right after one value, so what follows must be checked here: in "[1] x"
    // the value ends at 3, the space at 4, and 4 is not the size. The end is read only when there
    // is one.
    return end && json_space_end(text, *end) == text.size();
}

// A count of 3 gives "[[[]]]", whose nesting is exactly three levels.
std::string brackets(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Takes int because a value such as 0xC3 in a braced list of char would be a narrowing error where
// char is signed. Listing bytes this way also keeps a hex escape from swallowing letters that
// follow it.
std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (const int b : list) out.push_back(static_cast<char>(b));
    return out;
}

}  // namespace

// The scanner never passes a text the reader refuses; what it refuses or doubts goes to the
// reader, so only a few texts the reader takes are refused (doubted), and none silently.
TEST(JsonScan, PassesOnlyWhatTheReaderReads) {
    // Both means reader and scanner accept, Neither that both refuse, and Doubted that only the
    // reader accepts. The fourth combination, a scanner passing what the reader refuses, has no
    // name because no text may show it.
    enum Verdict { Both, Neither, Doubted };
    struct Case {
        const char* name;
        std::string text;
        Verdict verdict;
    } cases[] = {
        {"empty containers with space", " { } ", Both},
        {"nested values", R"({"a":[{"b":null}],"c":true,"d":{"e":[1,[2,{}]]}})", Both},
        {"every white space the reader skips", "\t\n\r [ 1 ,\n2 ]\r\n", Both},
        {"nothing", "", Neither},
        {"only space", "  \n", Neither},
        {"form feed is no white space", "\f[1]", Neither},
        {"vertical tab is no white space", "[1\v]", Neither},
        {"a comma before the end", "[1,]", Neither},
        {"a comma before the object's end", R"({"a":1,})", Neither},
        {"no colon", R"({"a" 1})", Neither},
        {"a key that is no string", "{1:2}", Neither},
        {"two values without a comma", "[1 2]", Neither},
        {"the wrong closing bracket", "{]", Neither},
        {"never closed", R"({"a":[1)", Neither},
        {"closed twice", "[1]]", Neither},
        {"more after the document", "[1] x", Neither},
        {"two documents", "{} {}", Neither},
        {"literals", "[true,false,null]", Both},
        {"a literal cut short", "[tru]", Neither},
        {"a literal run on", "[truex]", Neither},
        {"a capital literal", "True", Neither},
        {"numbers", "[0,-0,-1.5e+10,1E2,0.0001,12345678901234567890123456789,1e-400,9e307]", Both},
        {"a leading zero", "[01]", Neither},
        {"a minus alone", "[-]", Neither},
        {"a point without digits", "[1.]", Neither},
        {"a point first", "[.5]", Neither},
        {"an exponent without digits", "[1e+]", Neither},
        {"a plus sign", "[+1]", Neither},
        {"hexadecimal", "[0x10]", Neither},
        {"beyond the float range", "[1e400]", Neither},
        {"beyond it below zero", "[-1e400]", Neither},
        {"beyond it in digits", "[1" + std::string(400, '0') + "]", Neither},
        {"a half beyond it", "[0.5e309]", Neither},
        {"near the float's end: left to the reader", "[1e308]", Doubted},
        {"a byte order mark: left to the reader", "\xEF\xBB\xBF{}", Doubted},
        {"every named escape", R"(["a\"b\\c\/d\b\f\n\r\t"])", Both},
        {"a code unit and a surrogate pair", R"(["\u00e9\uD83D\uDE00\u0000"])", Both},
        {"a lone high surrogate", R"(["\uD83D"])", Neither},
        {"a lone low surrogate", R"(["\uDE00"])", Neither},
        {"a high surrogate before a letter", R"(["\uD83Dx"])", Neither},
        {"a high surrogate before another unit", R"(["\uD83D\u0041"])", Neither},
        {"three hex digits", R"(["\u12"])", Neither},
        {"no hex digit", R"(["\u12G4"])", Neither},
        {"an unknown escape", R"(["\x"])", Neither},
        {"a single quote escaped", R"(["\'"])", Neither},
        {"a raw line feed", "[\"a\nb\"]", Neither},
        {"a raw tab", "[\"a\tb\"]", Neither},
        {"a control character in a long string", "[\"abcdefghij\x01klmnop\"]", Neither},
        {"delete is plain", "[\"\x7F\"]", Both},
        {"an escaped quote in a long string", R"(["abcdefgh\"ijklmnop"])", Both},
        {"never closed string", R"(["abc)", Neither},
        {"a string closed by an escaped quote", R"(["abc\"])", Neither},
        {"an escaped key", R"({"a\u0062":1})", Both},
        {"two bytes", "[\"" + bytes({0xC3, 0xA9}) + "\"]", Both},
        {"an overlong two bytes", "[\"" + bytes({0xC0, 0x80}) + "\"]", Neither},
        {"a lead without its continuation", "[\"" + bytes({0xC2}) + "\"]", Neither},
        {"an overlong three bytes", "[\"" + bytes({0xE0, 0x80, 0x80}) + "\"]", Neither},
        {"the first three bytes", "[\"" + bytes({0xE0, 0xA0, 0x80}) + "\"]", Both},
        {"a surrogate in UTF-8", "[\"" + bytes({0xED, 0xA0, 0x80}) + "\"]", Neither},
        {"the last before the surrogates", "[\"" + bytes({0xED, 0x9F, 0xBF}) + "\"]", Both},
        {"an overlong four bytes", "[\"" + bytes({0xF0, 0x8F, 0xBF, 0xBF}) + "\"]", Neither},
        {"the first four bytes", "[\"" + bytes({0xF0, 0x90, 0x80, 0x80}) + "\"]", Both},
        {"the last character", "[\"" + bytes({0xF4, 0x8F, 0xBF, 0xBF}) + "\"]", Both},
        {"past the last character", "[\"" + bytes({0xF4, 0x90, 0x80, 0x80}) + "\"]", Neither},
        {"a lead of five bytes", "[\"" + bytes({0xF5, 0x80, 0x80, 0x80}) + "\"]", Neither},
        {"a continuation alone", "[\"" + bytes({0x80}) + "\"]", Neither},
        {"a long string of many bytes", "[\"abcdefghijklmnop" + bytes({0xE2, 0x82, 0xAC}) + "qrstuvwxyz\"]", Both},
        {"UTF-8 outside a string", bytes({0xC3, 0xA9}), Neither},
        {"as deep as allowed", brackets(max_json_depth), Both},
        {"a level deeper", brackets(max_json_depth + 1), Neither},
        {"a level deeper in an object", "{\"a\":" + brackets(max_json_depth) + "}", Neither},
    };
    for (const auto& c : cases) {
        const bool read = parse_rest_json(c.text).has_value();
        const bool scanned = scanner_passes(c.text);
        // For "[1e308]", marked Doubted, this expects the reader to succeed while the next line
        // expects the scanner to refuse.
        EXPECT_EQ(read, c.verdict != Neither) << c.name;
        EXPECT_EQ(scanned, c.verdict == Both) << c.name;
        // A value cut anywhere is never passed as whole.
        if (scanned) {
            // Tries each proper prefix, the empty one included. This holds because the passing
            // texts in the table are objects or arrays; a bare number would break it, since 12 cut
            // to 1 is still a whole value.
            for (std::size_t cut = 0; cut < c.text.size(); ++cut) {
                const auto part = std::string_view(c.text).substr(0, cut);
                // Looks at the full text from the cut onward. In " { } " the cut at 4 removes just
                // the last space and leaves a whole document, and any later cut would remove only
                // space too, so the loop can end.
                if (json_space_end(c.text, cut) == c.text.size()) break;  // only space was cut off
                EXPECT_FALSE(scanner_passes(part)) << c.name << " cut at " << cut;
            }
        }
    }
    // The levels already around a value count.
    EXPECT_EQ(json_value_end("[[]]", 0, max_json_depth - 2), 4u);
    // "[[]]" opens two levels of its own, so with one level left it is refused, while with two
    // left it ends at 4.
    EXPECT_FALSE(json_value_end("[[]]", 0, max_json_depth - 1));
    // A number opens no level and is therefore accepted even when the limit is already reached.
    EXPECT_EQ(json_value_end("5", 0, max_json_depth), 1u);
    // The end is the offset just past the value, here the three bytes of "a" with its quotes; the
    // comma and what follows do not matter.
    EXPECT_EQ(json_value_end(R"("a", 1)", 0, 0), 3u);
}

TEST(JsonScan, StringsReadAsTheReaderReadsThem) {
    const std::string cases[] = {
        R"("")",
        R"("plain text")",
        R"("a\"b\\c\/d\b\f\n\r\t")",
        R"("\u00e9\u00E9 \u20ac")",
        R"("\uD83D\uDE00 and \ud83d\ude00")",
        R"("nul \u0000 within")",
        R"("\\\\\"")",
        "\"raw " + bytes({0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}) + " bytes\\n\"",
        R"("ends with an escape\n")",
    };
    for (const auto& quoted : cases) {
        const std::string expected = RestValue::parse(quoted).get<std::string>();
        EXPECT_EQ(json_string_text(quoted), expected) << quoted;
        // Must outlive the view, which may point into it when escapes had to be decoded.
        std::string scratch;
        const auto view = json_string_view(quoted, scratch);
        EXPECT_EQ(view, expected) << quoted;
        // Without an escape the text is the string's own bytes, uncopied.
        if (quoted.find('\\') == std::string::npos) {
            // Equal addresses prove that nothing was copied; the 1 steps over the opening quote.
            EXPECT_EQ(view.data(), quoted.data() + 1) << quoted;
        }
        // The appended ",1" shows that the end is found at the closing quote and not at the end of
        // the text. The result is an offset, so it stays usable after the joined temporary string
        // is gone.
        EXPECT_EQ(json_valid_value_end(quoted + ",1", 0), quoted.size()) << quoted;
    }
}

TEST(JsonScan, WalksMembersAndItemsAsTheyStand) {
    // Gathers what could mislead a walk: space around colons and commas, brackets and quotes
    // inside strings, a repeated key, and keys written with escapes.
    const std::string object =
        R"({ "a" : 1 , "b":{"c":[1,"]}"]}, "a":"x\"y" ,"e\u0301" : [ ] , "n":null,"q\"":2, "\\":3})";
    // The walk is tried only on text the scanner passes; should that fail, the test stops here
    // instead of walking malformed text.
    ASSERT_TRUE(scanner_passes(object));
    std::vector<std::pair<std::string, std::string>> members;
    for_each_json_member(object, [&](std::string_view key, std::string_view value) {
        // Both views are copied into strings, so the list does not depend on how long they stay
        // valid after the callback.
        members.emplace_back(std::string(key), std::string(value));
    });
    // Keys come decoded, while values stay raw JSON: the second a keeps its quotes and its
    // backslash. Repeated keys are both reported, in document order, and space is dropped around a
    // value but kept inside it, as in "[ ]".
    const std::vector<std::pair<std::string, std::string>> expected{
        {"a", "1"}, {"b", R"({"c":[1,"]}"]})"}, {"a", R"("x\"y")"}, {"e\xCC\x81", "[ ]"}, {"n", "null"},
        {"q\"", "2"}, {"\\", "3"}};
    EXPECT_EQ(members, expected);

    // The comma in "a,b" and the one inside the nested object must not split an item, and the
    // escaped backslash before a quote must not hide the end of its string.
    const std::string array = R"([ 1, "a,b" ,{"k":[2,"\\"]},[], -2.5e3,true ])";
    ASSERT_TRUE(scanner_passes(array));
    std::vector<std::string> items;
    for_each_json_item(array, [&](std::string_view item) { items.emplace_back(item); });
    EXPECT_EQ(items, (std::vector<std::string>{"1", R"("a,b")", R"({"k":[2,"\\"]})", "[]", "-2.5e3", "true"}));

    // White space alone between the brackets must not count as a member, so the callback is not
    // run.
    for (const std::string empty : {"{}", "{ \n}"}) {
        int seen = 0;
        for_each_json_member(empty, [&](std::string_view, std::string_view) { ++seen; });
        EXPECT_EQ(seen, 0) << empty;
    }
    int seen = 0;
    for_each_json_item("[\t]", [&](std::string_view) { ++seen; });
    EXPECT_EQ(seen, 0);
}

// The word-at-a-time finds give the first byte a byte-by-byte look gives, wherever it stands
// in a word and whatever stands after it: a control byte before a space, or a zero byte before
// a quote, makes the bytes above it look flagged as well.
TEST(JsonScan, WordFindsStopAtTheFirstByteTheyLookFor) {
    namespace jb = quorvane::api::json_bytes;
    const auto stops_at_quote = [](unsigned char b) { return b == '"' || b == '\\'; };
    // Takes unsigned char because a signed char would make bytes from 0x80 up negative, and so
    // smaller than 0x20. Only the plain-run search stops at control and non-ASCII bytes; the quote
    // search passes over them.
    const auto stops_at_any = [](unsigned char b) { return b < 0x20 || b >= 0x80 || b == '"' || b == '\\'; };
    // Strings with a zero byte are given their length, as a plain literal would end at that byte.
    // The two-byte entries put a second suspicious byte right after the first.
    const std::string stops[] = {"\"", "\\", std::string(1, '\0'), "\x1F", "\x80", "\xFF", std::string("\x01\x20", 2),
                                 std::string("\0\"", 2), "\x1F\\", "\xC3\xA9", "\x7F\""};
    for (const auto& stop : stops) {
        // With words of eight bytes, twenty positions cover each place within a word, in two full
        // words and in a tail of four bytes.
        for (std::size_t place = 0; place < 20; ++place) {
            std::string text(20, 'a');
            text.replace(place, stop.size(), stop);
            // A two-byte stop at the last place makes the text one byte longer; cutting back to 20
            // leaves its first byte at the very end.
            text.resize(20);
            // Starting at each offset also tries starts past the stop and at the size itself,
            // where both searches must give the size.
            for (std::size_t from = 0; from <= text.size(); ++from) {
                std::size_t quote = from, any = from;
                while (quote < text.size() && !stops_at_quote(static_cast<unsigned char>(text[quote]))) ++quote;
                while (any < text.size() && !stops_at_any(static_cast<unsigned char>(text[any]))) ++any;
                // With "\x1F\\" at place 3 and a start of 0, the quote search must give 4 and the
                // plain run must end at 3. When nothing is found, the expected answer is the
                // text's size.
                EXPECT_EQ(jb::find_quote_or_backslash(text, from), quote) << place << " from " << from;
                EXPECT_EQ(jb::plain_run_end(text, from), any) << place << " from " << from;
            }
        }
    }
    // Printable ASCII, delete included, is plain.
    const std::string plain = " !#$%&'()*+,-./09:;<=>?@AZ[]^_`az{|}~\x7F";
    EXPECT_EQ(jb::plain_run_end(plain, 0), plain.size());
    EXPECT_EQ(jb::find_quote_or_backslash(plain, 0), plain.size());
}
