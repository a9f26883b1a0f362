/*
 * Checks the comparison functions that order servers, channels, categories, roles and mention
 * names. Most tests build tagged objects with `obj`, sort them with `std::stable_sort` and compare
 * the tags that come out with the expected row. Because the sort is stable, elements that compare
 * equal must keep their input order, so the expected rows pin ties as well as keys. REST values
 * and plain strings are sorted directly, without the tag helper.
 */
#include "records/rules/sort_orders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

using namespace quorvane::api;

namespace {

// Each element carries a tag so that the result can be read back in order.
BackendValue obj(std::string tag, BackendObject fields) {
    fields["tag"] = std::move(tag);
    return fields;
}

// Takes the list by value, so the caller's list keeps its order. An element without a text tag
// reads back as "?", so it shows up in the failure output and no null pointer is dereferenced.
template <class Less>
std::vector<std::string> sorted_tags(BackendArray list, Less less) {
    std::stable_sort(list.begin(), list.end(), less);
    std::vector<std::string> tags;
    for (const auto& v : list) {
        const auto* t = v.find("tag");
        tags.push_back(t && t->as_string() ? *t->as_string() : "?");
    }
    return tags;
}

using Tags = std::vector<std::string>;

}  // namespace

TEST(TextOrder, BytesAreUnsignedAndPrefixesComeFirst) {
    struct Case {
        const char* a;
        const char* b;
        bool before;
    } cases[] = {
        {"Zed", "alpha", true},                 // upper case before lower case
        {"Channel 10", "Channel 9", true},      // no digit awareness
        {"", "a", true},                        // empty text first
        {"ab", "abc", true},                    // prefix first
        {"abc", "ab", false},
        {"ezra", "\xC3\xA9mile", true},         // 'e' (0x65) before the lead byte 0xC3 of 'é'
        {"\xC3\xA9mile", "ezra", false},        // a signed char compare would put 'é' first
        {"z", "\xE2\x82\xAC", true},
        {"same", "same", false},
    };
    for (const auto& c : cases) EXPECT_EQ(text_before(c.a, c.b), c.before) << c.a << " / " << c.b;
}

TEST(SortOrders, Servers) {
    // The object without a name sorts as if its name were "", ahead of "Bob". "b" and "b2" share
    // the name "bob" and stay in input order.
    BackendArray list{obj("b", {{"name", "bob"}}), obj("B", {{"name", "Bob"}}), obj("none", {}),
                      obj("e", {{"name", "\xC3\xA9t\xC3\xA9"}}), obj("z", {{"name", "zed"}}),
                      obj("b2", {{"name", "bob"}})};
    EXPECT_EQ(sorted_tags(list, server_before), (Tags{"none", "B", "b", "b2", "z", "e"}));
}

TEST(SortOrders, Channels) {
    // Only the exact text "voice" makes a voice channel: "Voice" and " voice" stay among the
    // others, at positions 5 and 4. "ann-voice" leads despite its position 9, because the
    // announcement flag is compared before type and position.
    BackendArray list{
        obj("voice1", {{"channelType", "voice"}, {"position", 1.0}, {"name", "v"}}),
        obj("text-b", {{"channelType", "text"}, {"position", 1.7}, {"name", "b"}}),
        obj("text-a", {{"channelType", "text"}, {"position", 1.2}, {"name", "a"}}),
        obj("Voice", {{"channelType", "Voice"}, {"position", 5}}),
        obj(" voice", {{"channelType", " voice"}, {"position", 4}}),
        obj("untyped", {{"position", std::int64_t{3}}}),
        obj("ann-voice", {{"isAnnouncement", true}, {"channelType", "voice"}, {"position", 9}}),
        obj("ann-by-1", {{"isAnnouncement", std::int64_t{1}}, {"position", 0}, {"name", "z"}}),
        obj("string-pos", {{"position", "7"}, {"name", "s"}}),
        obj("huge", {{"position", 1e300}}),
        obj("voice0", {{"channelType", "voice"}, {"position", -1.7}}),
    };
    // Announcement first (a number 1 is no announcement); then non-voice by position (1.2 and 1.7 tie on 1, name decides),
    // a String position reads 0, 1e300 saturates last; then voice channels by position.
    EXPECT_EQ(sorted_tags(list, channel_before),
              (Tags{"ann-voice", "string-pos", "ann-by-1", "text-a", "text-b", "untyped", " voice", "Voice", "huge",
                    "voice0", "voice1"}));
}

TEST(SortOrders, NonObjectChannelSortsAsEmpty) {
    // The null element reads as position 0 with an empty name, so it ties with "p0b" on position
    // and goes first by name; "p1" follows both.
    BackendArray list{obj("p1", {{"position", 1}}), BackendValue{}, obj("p0b", {{"position", 0}, {"name", "b"}})};
    std::stable_sort(list.begin(), list.end(), channel_before);
    EXPECT_TRUE(list[0].is_null());
    EXPECT_EQ(*list[1].find("tag"), BackendValue("p0b"));
}

TEST(SortOrders, CategoriesAndRoles) {
    // Positions are cut to whole numbers before the compare: 1.9 counts as 1 and ties with "c1b",
    // so the names decide, "a" before "b".
    BackendArray categories{obj("c2", {{"position", 2}, {"name", "x"}}), obj("c1b", {{"position", 1}, {"name", "b"}}),
                            obj("c1a", {{"position", 1.9}, {"name", "a"}})};
    EXPECT_EQ(sorted_tags(categories, category_before), (Tags{"c1a", "c1b", "c2"}));

    // Roles run the other way, highest position first, while names within one position still
    // ascend. A missing position counts as 0 and so lands last here.
    BackendArray roles{obj("2beta", {{"position", 2}, {"name", "beta"}}),
                       obj("10", {{"position", 10}, {"name", "zz"}}),
                       obj("2alpha", {{"position", 2}, {"name", "alpha"}}),
                       obj("huge", {{"position", 1e300}}),
                       obj("none", {})};
    EXPECT_EQ(sorted_tags(roles, role_before), (Tags{"huge", "10", "2alpha", "2beta", "none"}));
}

TEST(SortOrders, EqualKeysKeepReplyOrderAndSortingIsIdempotent) {
    BackendArray list;
    for (int i = 0; i < 20; ++i) list.push_back(obj(std::to_string(i), {{"name", i % 2 ? "b" : "a"}}));
    auto once = sorted_tags(list, server_before);
    Tags expected;
    for (int i = 0; i < 20; i += 2) expected.push_back(std::to_string(i));
    for (int i = 1; i < 20; i += 2) expected.push_back(std::to_string(i));
    EXPECT_EQ(once, expected);

    // `sorted_tags` worked on a copy, so `list` is still in its first order and must be sorted
    // here before a second sort can be shown to change nothing.
    std::stable_sort(list.begin(), list.end(), server_before);
    auto sorted = list;
    std::stable_sort(sorted.begin(), sorted.end(), server_before);
    EXPECT_EQ(sorted, list);

    EXPECT_TRUE(sorted_tags({}, server_before).empty());
    EXPECT_EQ(sorted_tags({obj("only", {})}, role_before), (Tags{"only"}));
}

TEST(SortOrders, RestPositions) {
    // Text positions are parsed here: "3" sorts as 3 and "inf" after the finite ones. "abc",
    // "nan", `true` and the missing position all sort as 0, where the names "", "a", "b" and "c"
    // decide.
    auto list = RestValue::parse(R"([
        {"id":"inf","position":"inf"},
        {"id":"three","position":"3"},
        {"id":"nan","position":"nan","name":"b"},
        {"id":"abc","position":"abc","name":"a"},
        {"id":"two","position":2.9},
        {"id":"neg","position":-1.7},
        {"id":"missing"},
        {"id":"bool","position":true,"name":"c"}
    ])").get<std::vector<RestValue>>();
    std::stable_sort(list.begin(), list.end(), rest_position_before);
    std::vector<std::string> ids;
    for (const auto& v : list) ids.push_back(v["id"].get<std::string>());
    EXPECT_EQ(ids, (Tags{"neg", "missing", "abc", "nan", "bool", "two", "three", "inf"}));
}

TEST(SortOrders, MentionNames) {
    // "Ann" lowers to "ann", a prefix of "anna", and "ZOE" to "zoe", which follows "zed". "émile"
    // starts with the byte 0xC3 and so comes after the ASCII names.
    std::vector<std::string> names{"\xC3\xA9mile", "ezra", "anna", "Ann", "ZOE", "zed"};
    std::stable_sort(names.begin(), names.end(), lowercase_before);
    EXPECT_EQ(names, (Tags{"Ann", "anna", "ezra", "zed", "ZOE", "\xC3\xA9mile"}));

    // A word-final capital sigma folds to the final sigma (U+03C2), which sorts before σ (U+03C3).
    EXPECT_TRUE(lowercase_before("\xCE\xA3\xCE\xA3", "\xCF\x83\xCF\x83"));

    using Pair = std::pair<std::string, std::string>;
    std::vector<Pair> scan{{"ann", "Ann"}, {"zo\xC3\xAB", "Zoë"}, {"annabelle", "Annabelle"}, {"bob", "Bob"},
                           {"everyone", "everyone"}, {"everyone", "EVERYONE"}};
    std::stable_sort(scan.begin(), scan.end(), longer_name_before);
    std::vector<std::string> order;
    for (const auto& p : scan) order.push_back(p.second);
    // 'zoë' counts 3 characters (4 bytes), so it keeps its place among the three-letter names.
    EXPECT_EQ(order, (Tags{"Annabelle", "everyone", "EVERYONE", "Ann", "Zoë", "Bob"}));
}
