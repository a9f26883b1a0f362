/*
 * Exercises the Unicode-aware text helpers: trimming, lower-casing, counting, UTF-8 checking and
 * repair, and number formatting. Many cases are non-ASCII, because byte-wise code would pass on
 * ASCII alone. Only the last test changes process state, the locale, and CommaLocale sets "C"
 * again when that test ends.
 */
#include "util/text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "util/comma_locale.hpp"
#include "util/count_text.hpp"

namespace text = quorvane::text;

TEST(Text, TrimUsesUnicodeWhiteSpace) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  abc \t\n", "abc"},
        {"\u00A0\u2003x y\u3000", "x y"},  // no-break space, em space, ideographic space
        {"\u200Bx", "\u200Bx"},             // zero-width space is not White_Space
        {"", ""},
        {" \t ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(text::trim(c.in), c.out) << c.in;
    EXPECT_EQ(text::trim_start("  a  "), "a  ");
    EXPECT_EQ(text::trim_end("  a  "), "  a");
}

TEST(Text, LowerCaseIsFullAndLocaleFree) {
    EXPECT_EQ(text::to_lower("ABC def"), "abc def");
    EXPECT_EQ(text::to_lower("ÜBER"), "über");
    EXPECT_EQ(text::to_lower("İ"), "i\u0307");  // expands to two characters
    // Σ ends the word here and becomes ς; append_lower below gets one character without its
    // neighbours and so gives σ.
    EXPECT_EQ(text::to_lower("ΟΔΟΣ"), "οδος");  // word-final sigma
    std::string one;
    text::append_lower(one, U'Σ');
    EXPECT_EQ(one, "σ");
    EXPECT_EQ(text::ascii_lower("ÀB"), "Àb");
}

TEST(Text, CountsScalarValuesAndDecodesLossily) {
    EXPECT_EQ(text::scalar_count("héllo😀"), 6u);
    EXPECT_EQ(text::scalar_count(""), 0u);
    // The literal is split because \xFFb would be read as one hex escape.
    EXPECT_EQ(text::from_utf8_lossy("a\xFF" "b"), "a\uFFFDb");
    EXPECT_EQ(text::from_utf8_lossy("\xE2\x82"), "\uFFFD");  // truncated sequence: one replacement
    EXPECT_TRUE(text::is_valid_utf8("é\uFFFD"));
    EXPECT_FALSE(text::is_valid_utf8("\xC3"));
    EXPECT_FALSE(text::is_valid_utf8("\xED\xA0\x80"));  // encoded surrogate
}

// Long ASCII is checked eight bytes at a time: a character or a fault anywhere among, before
// or after those eight is still found, whatever its place.
TEST(Text, ValidUtf8AnywhereInLongAscii) {
    struct Case {
        const char* name;
        std::string_view bytes;
        bool valid;
    } cases[] = {
        {"a two-byte character", "\xC3\xA9", true},
        {"a four-byte character", "\xF0\x9F\x98\x80", true},
        {"a genuine replacement character", "\xEF\xBF\xBD", true},
        {"a lone continuation byte", "\x80", false},
        {"a truncated sequence", "\xE2\x82", false},
        {"an encoded surrogate", "\xED\xA0\x80", false},
        {"an over-long form", "\xC0\xAF", false},
        {"a byte never in UTF-8", "\xFF", false},
        {"a NUL", std::string_view("\0", 1), true},
    };
    for (const auto& c : cases) {
        // Offsets 0 to 17 put the tested bytes at every place in two steps of eight and just past
        // them; the lengths after them leave a fault at the very end or follow it with more ASCII.
        for (std::size_t before = 0; before <= 17; ++before) {
            for (const std::size_t after : {0, 1, 7, 8, 9}) {
                const std::string bytes = std::string(before, 'a') + std::string(c.bytes) + std::string(after, 'z');
                EXPECT_EQ(text::is_valid_utf8(bytes), c.valid) << c.name << " after " << before << " bytes";
                // Valid input comes back unchanged and faulty input as from_utf8_lossy gives it.
                // The genuine U+FFFD case shows that a replacement character alone is no sign of a
                // fault.
                EXPECT_EQ(text::utf8_made_whole(bytes), c.valid ? bytes : text::from_utf8_lossy(bytes)) << c.name;
            }
        }
    }
    EXPECT_TRUE(text::is_valid_utf8(std::string(1000, 'a')));
}

TEST(Text, CountsAgreeInNumber) {
    EXPECT_EQ(text::counted(0, "channel", "channels"), "0 channels");
    EXPECT_EQ(text::counted(1, "channel", "channels"), "1 channel");
    EXPECT_EQ(text::counted(2, "member", "members"), "2 members");
}

TEST(Text, FixedDecimalWritesAPointUnderEveryLocale) {
    CommaLocale comma;
    // Without the comma locale the loop could pass even if the formatting followed the locale, so
    // its absence has to fail the test.
    ASSERT_TRUE(comma.active()) << "the de_DE.UTF-8 locale is missing (scripts/install-deps)";
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {30.0, 1, "30.0"}, {25.74, 1, "25.7"}, {0.25, 1, "0.2"},  // 0.25 is exact: ties go to even
        {0.35, 1, "0.3"},  // 0.35 is a little below 0.35 as a double
        {1234567.891, 2, "1234567.89"}, {-2.5, 0, "-2"}, {3, 0, "3"}, {1e20, 1, "100000000000000000000.0"},
        {std::numeric_limits<double>::infinity(), 1, "inf"},
    };
    // Rounding works on the double's exact value, so -2.5 is a tie and goes to the even -2. 1e20
    // is beyond a 64-bit integer yet keeps all its digits.
    for (const auto& c : cases) EXPECT_EQ(text::fixed_decimal(c.value, c.decimals), c.text) << c.text;
}
