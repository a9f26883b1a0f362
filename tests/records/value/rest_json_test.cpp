#include "records/value/rest_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <nlohmann/json.hpp>

using namespace quorvane::api;

namespace {

struct Streamed {
    std::vector<std::string> items;  // each item's JSON text, as handed over
    int starts = 0;
    std::expected<RestValue, std::string> rest;
};

enum class Items { Read, PassedOver };

Streamed stream(std::string_view text, Items items = Items::Read) {
    Streamed out;
    StreamedList list{
        .key = "members",
        .item = [&](RestValue&& item) { out.items.push_back(item.dump()); },
        .start = [&] {
            ++out.starts;
            out.items.clear();
        },
    };
    if (items == Items::PassedOver) list.item = {};
    out.rest = parse_rest_json(text, list);
    return out;
}

std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

}  // namespace

TEST(StreamedList, ItemsComeOneByOneAndTheRestStaysAsTheDocumentHoldsIt) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> items;
        const char* rest;
    } cases[] = {
        {"objects, numbers and arrays alike", R"({"a":1,"members":[{"x":{"y":[1]}},5,[1,{}],"t"],"roles":[{"id":"r"}]})",
         {R"({"x":{"y":[1]}})", "5", "[1,{}]", R"("t")"}, R"({"a":1,"members":[],"roles":[{"id":"r"}]})"},
        {"the document itself an array", R"([{"u":1},2])", {R"({"u":1})", "2"}, "[]"},
        {"an empty list", R"({"members":[]})", {}, R"({"members":[]})"},
        {"a key given twice: the last", R"({"members":[1,2],"x":0,"members":[3]})", {"3"}, R"({"members":[],"x":0})"},
        {"the last of the key no array", R"({"members":[1],"members":{"a":[2]}})", {}, R"({"members":{"a":[2]}})"},
        {"deeper lists of the name are left", R"({"server":{"members":[1]},"x":[{"members":[2]}]})", {},
         R"({"server":{"members":[1]},"x":[{"members":[2]}]})"},
        {"other lists stay whole", R"({"roles":[1,2]})", {}, R"({"roles":[1,2]})"},
        {"no object, no list", R"("members")", {}, R"("members")"},
    };
    for (const auto& c : cases) {
        const auto got = stream(c.text);
        ASSERT_TRUE(got.rest) << c.name << ": " << got.rest.error();
        EXPECT_EQ(got.items, c.items) << c.name;
        EXPECT_EQ(got.rest->dump(), RestValue::parse(c.rest).dump()) << c.name;
        // Passed over unread, the items leave the same document.
        const auto skipped = stream(c.text, Items::PassedOver);
        ASSERT_TRUE(skipped.rest) << c.name << ": " << skipped.rest.error();
        EXPECT_EQ(skipped.rest->dump(), RestValue::parse(c.rest).dump()) << c.name;
    }
    EXPECT_EQ(stream(R"({"members":[1],"members":[2]})").starts, 2);
}

TEST(StreamedList, FailsAsTheWholeDocumentWould) {
    // The object and the list are two of the levels.
    const std::string deep = "{\"members\":[" + nested(max_json_depth - 2) + "]}";
    const std::string too_deep = "{\"members\":[" + nested(max_json_depth - 1) + "]}";
    ASSERT_TRUE(stream(deep).rest);
    EXPECT_EQ(stream(deep).items.size(), 1u);
    for (const std::string& text : {too_deep, std::string(R"({"members":[1,)"), std::string(R"({"members":[1e400]})"),
                                   std::string(R"({"members":[1]} x)")}) {
        const auto whole = parse_rest_json(text);
        ASSERT_FALSE(whole) << text;
        for (const Items items : {Items::Read, Items::PassedOver}) {
            const auto streamed = stream(text, items);
            ASSERT_FALSE(streamed.rest) << text;
            EXPECT_EQ(streamed.rest.error(), whole.error()) << text;
        }
    }
}
