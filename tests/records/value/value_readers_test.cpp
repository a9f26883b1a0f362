#include "records/value/value_readers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace quorvane::api;

namespace {
constexpr auto i64_max = std::numeric_limits<std::int64_t>::max();
constexpr auto i64_min = std::numeric_limits<std::int64_t>::min();
}  // namespace

TEST(NumberConversions, SaturateTruncateAndRound) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        std::int64_t i64;
        std::int32_t i32;
        std::uint32_t u32;
        std::uint64_t u64;
    } cases[] = {
        {1.9, 1, 1, 1, 1},
        {-1.9, -1, -1, 0, 0},
        {1e300, i64_max, 2147483647, 4294967295u, std::numeric_limits<std::uint64_t>::max()},
        {-1e300, i64_min, -2147483647 - 1, 0, 0},
        {nan, 0, 0, 0, 0},
        {inf, i64_max, 2147483647, 4294967295u, std::numeric_limits<std::uint64_t>::max()},
        {9223372036854775808.0, i64_max, 2147483647, 4294967295u, 9223372036854775808ull},
        {-9223372036854775808.0, i64_min, -2147483647 - 1, 0, 0},
        {2147483648.0, 2147483648, 2147483647, 2147483648u, 2147483648u},
        {5e9, 5000000000, 2147483647, 4294967295u, 5000000000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saturating_i64(c.in), c.i64) << c.in;
        EXPECT_EQ(clamp_i32(c.in), c.i32) << c.in;
        EXPECT_EQ(clamp_u32(c.in), c.u32) << c.in;
        EXPECT_EQ(saturating_u64(c.in), c.u64) << c.in;
    }
    EXPECT_EQ(round_half_away(2.5), 3);
    EXPECT_EQ(round_half_away(-2.5), -3);
    EXPECT_EQ(round_half_away(0.49999999999999994), 0);
}

// The numeric-text grammar: an optional sign, then inf, infinity or nan in any case, or digits
// with an optional fraction and exponent; anything else is no number. Out of range rounds.
TEST(ParseFloat, FollowsTheNumberGrammarExactly) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<const char*, double>> numbers = {
        {"12.5", 12.5},   {"-3", -3},       {"+2", 2},          {".5", 0.5},       {"5.", 5},
        {"-.5", -0.5},    {"1e9", 1e9},     {"1E+2", 100},      {"2.5e-3", 2.5e-3}, {"007", 7},
        {"inf", inf},     {"-Infinity", -inf}, {"+INF", inf},   {"1e400", inf},    {"-1e309", -inf},
        {"1e-400", 0},    {"-1e-400", 0},   {"1e-310", 1e-310}, {"0e99999999999999999999", 0},
        {"1e99999999999999999999", inf},   {"0.000000000000000000001e-320", 0},
        {"1000000000000000000000000000000e300", inf},
    };
    for (const auto& [text, value] : numbers) {
        const auto got = parse_float(text);
        ASSERT_TRUE(got) << text;
        EXPECT_EQ(*got, value) << text;
    }
    EXPECT_TRUE(std::signbit(*parse_float("-1e-400")));
    for (const char* text : {"nan", "NaN", "-nan", "+NAN"}) EXPECT_TRUE(std::isnan(parse_float(text).value_or(0))) << text;

    for (const char* text : {"", "+", "-", ".", "e5", ".e5", "1e", "1e+", "1.2.3", "--1", "+-1", "+ 1", " 1", "1 ",
                             "nan()", "nan(1)", "infin", "infinityy", "0x10", "1,5", "1_000", "\xD9\xA1", "1d",
                             "i", "e"})
        EXPECT_EQ(parse_float(text), std::nullopt) << text;
}

TEST(ValueReaders, FlagRules) {
    BackendObject o{{"null", nullptr}, {"t", true}, {"f", false}, {"one", 1}, {"s", "true"}};
    struct Case {
        const char* key;
        bool fallback, strict, lenient;
    } cases[] = {
        {"null", false, false, true},  {"null", true, true, true},    {"one", false, false, true},
        {"s", false, false, true},     {"missing", false, false, false}, {"missing", true, true, true},
        {"t", false, true, true},      {"f", true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value_flag_strict(o, c.key, c.fallback), c.strict) << c.key;
        EXPECT_EQ(value_flag_lenient(o, c.key, c.fallback), c.lenient) << c.key;
    }
}

TEST(ValueReaders, TextIntegerCountAndLists) {
    BackendObject o{{"s", "x"},         {"e", ""},          {"n", 5},          {"f", 1.9},
                    {"neg", -1.9},      {"huge", 1e300},    {"nan", std::nan("")},
                    {"str", "12"},      {"list", BackendArray{"a", 1, "b", nullptr}},
                    {"i", std::int64_t{-3}}, {"big", std::int64_t{5'000'000'000}}};
    EXPECT_EQ(value_text(o, "s"), "x");
    EXPECT_EQ(value_text(o, "n"), "");
    EXPECT_EQ(value_text(o, "e", "online"), "online");
    EXPECT_EQ(value_text(o, "n", "online"), "online");
    EXPECT_EQ(value_text(o, "s", "online"), "x");

    EXPECT_EQ(value_i64(o, "f"), 1);
    EXPECT_EQ(value_i64(o, "neg"), -1);
    EXPECT_EQ(value_i64(o, "huge"), i64_max);
    EXPECT_EQ(value_i64(o, "nan"), 0);
    EXPECT_EQ(value_i64(o, "str"), 0);
    EXPECT_EQ(value_i64(o, "i"), -3);

    EXPECT_EQ(value_count(o, "f"), 1u);
    EXPECT_EQ(value_count(o, "i"), 0u);
    EXPECT_EQ(value_count(o, "big"), 4294967295u);
    EXPECT_EQ(value_count(o, "str"), 0u);

    EXPECT_EQ(value_text_list(o, "list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(value_text_list(o, "s").empty());

    EXPECT_EQ(value_get_number(o, "n"), 5.0);
    EXPECT_EQ(value_get_number(o, "str"), 12.0);
    EXPECT_EQ(value_get_number(o, "s"), std::nullopt);
    EXPECT_EQ(value_get_number(o, "list"), std::nullopt);
}

TEST(ValueReaders, ArrayItemsKeepOnlyObjectsOfAValueArray) {
    BackendObject a{{"k", 1}}, b{{"k", 2}};
    auto items = value_array_items(BackendReply::ok(BackendArray{a, "x", b, nullptr}));
    EXPECT_EQ(items, (std::vector<BackendObject>{a, b}));
    EXPECT_TRUE(value_array_items(BackendReply::ok(a)).empty());
    EXPECT_TRUE(value_array_items(BackendReply::ok(nullptr)).empty());
    EXPECT_TRUE(value_array_items(BackendReply::error_message("no")).empty());
    EXPECT_TRUE(value_array_items(BackendReply::error_data(BackendArray{a})).empty());
}

TEST(ValueReaders, ReplyObject) {
    EXPECT_EQ(reply_object(BackendReply::ok(BackendObject{}), ErrorCleaning::Raw), BackendObject{});
    EXPECT_EQ(reply_object(BackendReply::ok(BackendArray{}), ErrorCleaning::Raw).error(), "Unexpected server response");
    EXPECT_EQ(reply_object(BackendReply::ok(nullptr), ErrorCleaning::Raw, "Bad").error(), "Bad");

    auto raw = BackendReply::error_message("Uncaught Error: nope");
    EXPECT_EQ(reply_object(raw, ErrorCleaning::Raw).error(), "Uncaught Error: nope");
    EXPECT_EQ(reply_object(raw, ErrorCleaning::Cleaned).error(), "nope");

    auto data = BackendReply::error_data(BackendValue{"bad"});
    EXPECT_EQ(reply_object(data, ErrorCleaning::Raw).error(), "String(\"bad\")");
    // The debug form is no data form of the backend's: cleaning leaves its parenthesis and quotes.
    EXPECT_EQ(reply_object(data, ErrorCleaning::Cleaned).error(), "String(\"bad\")");
}
