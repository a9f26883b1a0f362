// The budgeted JSON reader: what it builds of a document, and what it refuses.
#include "records/value/budgeted_json.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include <nlohmann/json.hpp>

#include "records/value/json_text_cut.hpp"
#include "records/value/rest_json.hpp"

namespace q = quorvane::api;
using q::JsonRefusal;
using q::RestValue;

namespace {

const q::JsonBudget roomy{.object_depth = 3, .members = std::size_t{1} << 20, .text = std::size_t{64} << 20};

q::JsonBudget capped(std::size_t members, std::size_t text) {
    return {.object_depth = roomy.object_depth, .members = members, .text = text};
}

std::expected<RestValue, JsonRefusal> parse(const std::string& text, const q::JsonBudget& budget = roomy) {
    return q::parse_budgeted_json(std::string_view(text), budget);
}

}  // namespace

// Objects to the depth asked for with their texts, numbers and flags; arrays and deeper objects
// are left out with their keys.
TEST(BudgetedJson, BuildsTheObjectsToTheirDepthAndNothingElse) {
    struct Case {
        const char* text;
        const char* built;
    };
    const Case cases[] = {
        {R"({"a":1,"b":-2,"c":1.5,"d":true,"e":null,"f":"a text of more than fifteen bytes","g":18446744073709551615})",
         R"({"a":1,"b":-2,"c":1.5,"d":true,"e":null,"f":"a text of more than fifteen bytes","g":18446744073709551615})"},
        {R"({"list":[1,{"x":"y"}],"k":"v","empty":[]})", R"({"k":"v"})"},
        {R"({"p":{"u":{"id":"u1","deeper":{"x":1},"ids":["a"]},"n":2}})", R"({"p":{"u":{"id":"u1"},"n":2}})"},
        // A key given twice is its last value, also when that one is left out.
        {R"({"k":"first","k":"second"})", R"({"k":"second"})"},
        {R"({"k":"first","k":[1]})", "{}"},
        {R"({"k":{"deep":{"deeper":{}}},"k":"last"})", R"({"k":"last"})"},
        // Not an object: a scalar as it is, an array left out whole.
        {R"("text")", R"("text")"},
        {"[1,{}]", "null"},
    };
    for (const auto& c : cases) {
        auto built = parse(c.text);
        ASSERT_TRUE(built) << c.text;
        EXPECT_EQ(*built, RestValue::parse(c.built)) << c.text;
    }
    auto outer_only = parse(R"({"a":"b","c":{"d":1}})", {.object_depth = 1, .members = roomy.members, .text = roomy.text});
    ASSERT_TRUE(outer_only);
    EXPECT_EQ(*outer_only, RestValue::parse(R"({"a":"b"})"));
    // Held in blocks, the same.
    const std::string text = R"({"a":{"b":{"c":"d","e":{}}},"f":[]})";
    auto blocks = q::parse_budgeted_json(std::deque<char>(text.begin(), text.end()), roomy);
    ASSERT_TRUE(blocks);
    EXPECT_EQ(*blocks, RestValue::parse(R"({"a":{"b":{"c":"d"}}})"));
}

TEST(BudgetedJson, RefusesWhatIsNoJsonAndWhatWouldPassItsBudget) {
    const std::size_t stretch = q::budgeted_json_stretch;
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const auto repeat = [](const std::string& piece, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i) out += piece;
        return out;
    };
    struct Case {
        std::string text;
        q::JsonBudget budget;
        JsonRefusal refusal;
    };
    const Case cases[] = {
        {"not json", roomy, JsonRefusal::Malformed},
        {"", roomy, JsonRefusal::Malformed},
        {R"({"a":1} x)", roomy, JsonRefusal::Malformed},
        {R"({"a":1e400})", roomy, JsonRefusal::Malformed},
        // Too deep even where nothing is built.
        {R"({"a":)" + nested(q::max_json_depth) + "}", roomy, JsonRefusal::Malformed},
        {R"({"a":)" + nested(1'000'000) + "}", roomy, JsonRefusal::Malformed},
        // The value built would hold more members or text than the budget: the members of every
        // level count, and so do keys.
        {R"({"a":1,"b":2,"c":3})", capped(2, roomy.text), JsonRefusal::OverBudget},
        {R"({"a":{"b":{"c":1}}})", capped(2, roomy.text), JsonRefusal::OverBudget},
        {R"({"a":")" + std::string(1000, 'x') + R"("})", capped(roomy.members, 1000), JsonRefusal::OverBudget},
        {R"({")" + std::string(1000, 'k') + R"(":1})", capped(roomy.members, 999), JsonRefusal::OverBudget},
        {R"(")" + std::string(1000, 'x') + R"(")", capped(roomy.members, 999), JsonRefusal::OverBudget},
        // The library's reader would hold a long stretch: of spaces, of values without a text or a
        // number in them (even where nothing is built), of digits.
        {R"({"a":)" + std::string(stretch + 10, ' ') + "1}", roomy, JsonRefusal::OverBudget},
        {R"({"a":[)" + repeat("{},", stretch / 3 + 10) + "{}]}", roomy, JsonRefusal::OverBudget},
        {R"({"a":[)" + repeat("null,", stretch / 5 + 10) + "null]}", roomy, JsonRefusal::OverBudget},
        {R"({"a":)" + std::string(stretch + 10, '7') + "}", roomy, JsonRefusal::OverBudget},
    };
    for (const auto& c : cases) {
        auto built = parse(c.text, c.budget);
        ASSERT_FALSE(built) << c.text.substr(0, 60);
        EXPECT_EQ(built.error(), c.refusal) << c.text.substr(0, 60);
    }
    // What a reply keeps comes well within the stretches: the longest text the cut keeps, numbers,
    // texts and values of every kind one after the other.
    const std::string longest(q::reply_string_limit + 6, 'x');
    EXPECT_TRUE(parse(R"({"a":")" + longest + R"(","b":[)" + repeat(R"({"c":[true,null,1]},)", 50'000) + "0]}"));
    EXPECT_TRUE(parse(R"({"a":)" + nested(q::max_json_depth - 1) + "}"));
}

// A budget holds exactly: a document at it is read whole; what is passed over (arrays, deeper
// objects and their keys) costs nothing.
TEST(BudgetedJson, ADocumentAtItsBudgetIsRead) {
    struct Case {
        std::string text;
        q::JsonBudget budget;
    };
    const Case cases[] = {
        {R"({"a":1,"b":2})", capped(2, 2)},
        {R"({"a":{"b":{"c":"xyz"}}})", capped(3, 6)},
        {R"({"ab":"cd"})", capped(1, 4)},
        {R"("text")", capped(0, 4)},
        {R"({"a":[1,2,{"b":"long text"}],"c":{"d":{"e":{"f":"deep"}}}})", capped(2, 2)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(parse(c.text, c.budget)) << c.text;
        for (const auto less : {capped(c.budget.members - 1, c.budget.text), capped(c.budget.members, c.budget.text - 1)}) {
            if (less.members == SIZE_MAX) continue;  // a document of no members holds none less
            auto built = parse(c.text, less);
            ASSERT_FALSE(built) << c.text;
            EXPECT_EQ(built.error(), JsonRefusal::OverBudget) << c.text;
        }
    }
}
