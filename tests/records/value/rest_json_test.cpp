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

namespace {

//! What the streamed road must give for a text, from the whole document as the JSON reader
//! builds it alone: the items of the list under the last of its keys when that is an array (or
//! of the document when it is one), and the document with that array left empty.
struct Whole {
    std::vector<std::string> items;
    RestValue rest;
};

Whole read_whole(const std::string& text) {
    Whole out;
    out.rest = RestValue::parse(text);
    RestValue* list = out.rest.is_array() ? &out.rest : nullptr;
    if (out.rest.is_object())
        if (auto at = out.rest.find("members"); at != out.rest.end() && at->is_array()) list = &*at;
    if (list) {
        for (const auto& item : *list) out.items.push_back(item.dump());
        *list = RestValue::array();
    }
    return out;
}

}  // namespace

// The list found by the scanner, its items handed over as values, as texts, or passed over:
// what comes out is what the whole document holds, for texts the scanner reads and for those it
// leaves to the reader (a byte order mark, a number near the float's end).
TEST(StreamedList, ReadsAsTheWholeDocumentHoldsIt) {
    const std::string cases[] = {
        R"({"server":{"id":"s"},"members":[{"user_id":"u1","n":[1,{"x":"]"}]},7,"s",null,[[]]],"roles":[]})",
        R"( { "members" : [ ] , "members" : [ 1 , 2 ] } )",
        R"({"members":[1],"members":"none"})",
        R"({"m\u0065mbers":[{"a":"\u00e9\ud83d\ude00"}],"other":[3]})",
        R"({"members":{"members":[1]},"x":{"members":[2]}})",
        R"([{"members":[1]},{"a":"b\"c"}])",
        R"({})",
        R"([])",
        R"("members")",
        R"(42)",
        "\xEF\xBB\xBF{\"members\":[{\"a\":1},2]}",
        R"({"members":[{"big":1e308},{"a":"b"}],"n":-1e308})",
        R"({"big":1e308,"members":[5]})",
    };
    for (const auto& text : cases) {
        const Whole whole = read_whole(text);
        const auto as_values = stream(text);
        ASSERT_TRUE(as_values.rest) << text << ": " << as_values.rest.error();
        EXPECT_EQ(as_values.items, whole.items) << text;
        EXPECT_EQ(*as_values.rest, whole.rest) << text;

        std::vector<std::string> texts;
        int starts = 0;
        const StreamedList by_text{
            .key = "members",
            .item_text = [&](std::string_view item) { texts.push_back(RestValue::parse(item).dump()); },
            .start = [&] {
                ++starts;
                texts.clear();
            },
        };
        const auto rest = parse_rest_json(text, by_text);
        ASSERT_TRUE(rest) << text << ": " << rest.error();
        EXPECT_EQ(texts, whole.items) << text;
        EXPECT_EQ(*rest, whole.rest) << text;
        EXPECT_EQ(starts, as_values.starts) << text;

        const auto passed_over = stream(text, Items::PassedOver);
        ASSERT_TRUE(passed_over.rest) << text;
        EXPECT_EQ(*passed_over.rest, whole.rest) << text;
        // The document read whole is the reader's own.
        EXPECT_EQ(parse_rest_json(text), RestValue::parse(text)) << text;
    }
    EXPECT_EQ(stream(R"( { "members" : [ ] , "members" : [ 1 , 2 ] } )").starts, 2);
    EXPECT_EQ(stream(R"({"members":[1],"members":"none"})").starts, 2);
    EXPECT_EQ(stream(R"([1])").starts, 1);
    EXPECT_EQ(stream(R"({"x":[1]})").starts, 0);
}

// A text the reader refuses fails with the reader's own words, whichever road reads it.
TEST(StreamedList, FailsWithTheReadersOwnWords) {
    const std::string cases[] = {
        "[1,]", R"({"members":[1,)", R"({"members":[{"a":"\uD83D"}]})", "{\"members\":[\"\x01\"]}",
        R"({"members":[1]} {})", "[1e400]", R"({"members":[01]})", "",
    };
    for (const auto& text : cases) {
        std::string own;
        try {
            const RestValue read = RestValue::parse(text);
            ADD_FAILURE() << text << " was read as " << read.dump();
        } catch (const RestValue::exception& e) {
            own = e.what();
            own = own.substr(own.find("] ") + 2);
        }
        const auto whole = parse_rest_json(text);
        ASSERT_FALSE(whole) << text;
        EXPECT_EQ(whole.error(), "bad json: " + own) << text;
        for (const Items items : {Items::Read, Items::PassedOver}) {
            const auto streamed = stream(text, items);
            ASSERT_FALSE(streamed.rest) << text;
            EXPECT_EQ(streamed.rest.error(), whole.error()) << text;
        }
    }
}
