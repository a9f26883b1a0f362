/*
 * Pins down how mentions are found in a message, matched against member names, suggested while
 * being typed and inserted. find_mentions gives the spans, mention_query_at_end picks out an
 * unfinished name at the end of the text, and mention_suggestions and insert_mention work on that
 * same ending. The tests share no state, so their order does not matter.
 */
#include "util/mentions.hpp"

#include <gtest/gtest.h>

namespace m = quorvane::mentions;

namespace {

std::vector<std::string> names(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

}  // namespace

// A word character may neither follow the name nor stand before the @: in "hi @anna_b" the
// underscore continues the word, and in "mail@anna" the letter before the @ makes it look like an
// address.
TEST(Mentions, FindsNamesThatEndAtANonWordCharacter) {
    struct Case {
        const char* text;
        std::size_t spans;
    };
    const auto anna = names({"Anna"});
    for (const Case& c : {Case{"hi @anna", 1}, Case{"hi @annabel", 0}, Case{"hi @anna, ok", 1}, Case{"hi @anna_b", 0},
                          Case{"mail@anna", 0}, Case{"@anna\u00e9", 0}}) {
        EXPECT_EQ(m::find_mentions(c.text, anna).size(), c.spans) << c.text;
    }
    const auto spans = m::find_mentions("hi @anna", anna);
    ASSERT_EQ(spans.size(), 1u);
    // The span runs from the @ at byte 3 to just past the last letter, at 8, and carries the
    // list's spelling, Anna, not the text's.
    EXPECT_EQ(spans[0], (m::MentionSpan{"Anna", 3, 8, false}));
}

// Both names fit "@ann lee", and the longer wins although Ann is listed first. Of names that
// differ by case alone, the first listed gives the spelling.
TEST(Mentions, LongerNamesFirstAndCaseTwinsOnce) {
    const auto spans = m::find_mentions("@ann lee", names({"Ann", "Ann Lee"}));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].name, "Ann Lee");
    const auto twins = m::find_mentions("@bo", names({"Bo", "BO"}));
    ASSERT_EQ(twins.size(), 1u);
    EXPECT_EQ(twins[0].name, "Bo");
}

TEST(Mentions, Everyone) {
    EXPECT_TRUE(m::mentions_everyone("@EVERYONE now"));
    EXPECT_FALSE(m::mentions_everyone("@everyones"));
    EXPECT_FALSE(m::mentions_any_of("@everyone", {}));
    EXPECT_FALSE(m::mentions_any_of("@everyone", names({"anna"})));
    EXPECT_TRUE(m::match_mentioned_members("hey @ANNA", names({"Anna"})));
    // A person called Everyone takes the keyword's place.
    const auto spans = m::find_mentions("@everyone", names({"Everyone"}));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].name, "Everyone");
    // The span takes the member's spelling, yet the flag that marks the keyword stays set.
    EXPECT_TRUE(spans[0].everyone);
}

// The query is what follows the last @, given with that @'s offset. It may be empty and holds at
// most 24 characters; a line break in it or a letter right before the @ rules it out.
TEST(Mentions, QueryAtTheEnd) {
    EXPECT_EQ(m::mention_query_at_end("hello @"), (m::MentionQuery{6, ""}));
    EXPECT_FALSE(m::mention_query_at_end("a@b"));
    EXPECT_FALSE(m::mention_query_at_end("@" + std::string(25, 'x')));
    EXPECT_TRUE(m::mention_query_at_end("@" + std::string(24, 'x')));
    EXPECT_FALSE(m::mention_query_at_end("@ann\nx"));
    EXPECT_EQ(m::mention_query_at_end("@a @bo"), (m::MentionQuery{3, "bo"}));
    EXPECT_FALSE(m::mention_query_at_end("no mention"));
}

TEST(Mentions, SuggestionsAreTrimmedUniqueSortedAndLimited) {
    // " Anna " and "ANNA" collapse into the first of them, trimmed. The order ignores case, since
    // by bytes the capital A would put Anna before andy.
    EXPECT_EQ(m::mention_suggestions("@an", names({" Anna ", "andy", "ANNA", "Bob"}), 8), names({"andy", "Anna"}));
    EXPECT_EQ(m::mention_suggestions("@", names({"c", "b", "a"}), 2), names({"a", "b"}));
    EXPECT_TRUE(m::mention_suggestions("no query", names({"a"}), 8).empty());
}

TEST(Mentions, InsertReplacesTheQueryOrAppends) {
    struct Case {
        const char* text;
        const char* out;
    };
    for (const Case& c : {Case{"hi @an", "hi @Anna "}, Case{"hi", "hi @Anna "}, Case{"hi ", "hi @Anna "},
                          Case{"", "@Anna "}, Case{"hi\u00a0", "hi\u00a0@Anna "}}) {
        // A space goes in front only where none precedes, and a no-break space counts as one.
        EXPECT_EQ(m::insert_mention(c.text, "Anna"), c.out) << c.text;
    }
}

TEST(Mentions, FlattenNewlines) {
    EXPECT_EQ(m::flatten_newlines("a\nb", 140), "a b");
    const std::string long_text(141, 'x');
    EXPECT_EQ(m::flatten_newlines(long_text, 140), std::string(139, 'x') + "…");
    EXPECT_EQ(m::flatten_newlines("abc", 0), "…");
    // Lengths are in characters, so these six bytes count as four and fit. Only the \n turns into
    // a space; the \r stays.
    EXPECT_EQ(m::flatten_newlines("é\r\né", 4), "é\r é");
    EXPECT_EQ(m::flatten_newlines("é\r\né", 3), "é\r…");
}

TEST(Mentions, FindingMentions) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
        std::vector<m::MentionSpan> spans;
    };
    const std::vector<Case> cases = {
        {"hi @anna", {"Anna"}, {{"Anna", 3, 8, false}}},
        {"hi @annabel", {"Anna"}, {}},
        {"hi @anna, ok", {"Anna"}, {{"Anna", 3, 8, false}}},
        {"hi @anna_b", {"Anna"}, {}},
        {"mail@anna", {"Anna"}, {}},
        {"@ann lee", {"Ann", "Ann Lee"}, {{"Ann Lee", 0, 8, false}}},
        {"@EVERYONE now", {}, {{"everyone", 0, 9, true}}},
        {"@everyones", {}, {}},
        {"@bo", {"Bo", "BO"}, {{"Bo", 0, 3, false}}},
        {"é@anna", {"Anna"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(m::find_mentions(c.text, c.names), c.spans) << c.text;
    EXPECT_FALSE(m::match_mentioned_members("@everyone", {}));
    EXPECT_FALSE(m::match_mentioned_members("@everyone", names({"ann"})));
    EXPECT_TRUE(m::match_mentioned_members("hey @ANN", names({"Ann"})));
}

TEST(Mentions, TheQueryBeingTypedItsSuggestionsAndInsertion) {
    EXPECT_EQ(m::mention_query_at_end("hello @"), (m::MentionQuery{6, ""}));
    EXPECT_FALSE(m::mention_query_at_end("a@b"));
    EXPECT_FALSE(m::mention_query_at_end("@" + std::string(25, 'x')));
    EXPECT_TRUE(m::mention_query_at_end("@" + std::string(24, 'x')));
    EXPECT_FALSE(m::mention_query_at_end("@ann\nx"));
    EXPECT_EQ(m::mention_query_at_end("@a @bo"), (m::MentionQuery{3, "bo"}));
    EXPECT_EQ(m::mention_suggestions("@an", names({" Anna ", "andy", "ANNA", "Bob"}), 8),
              (std::vector<std::string>{"andy", "Anna"}));
    std::vector<std::string> many;
    // Ten names, nj down to na: the limit of 8 applies after sorting, or na, added last, would be
    // cut off.
    for (char c = 'j'; c >= 'a'; --c) many.push_back(std::string("n") + c);
    EXPECT_EQ(m::mention_suggestions("@n", many, 8).size(), 8u);
    EXPECT_EQ(m::mention_suggestions("@n", many, 8).front(), "na");
    for (const char* text : {"hi @an", "hi", "hi "}) EXPECT_EQ(m::insert_mention(text, "Anna"), "hi @Anna ");
    EXPECT_EQ(m::insert_mention("", "Anna"), "@Anna ");
    EXPECT_EQ(m::flatten_newlines("a\nb", 140), "a b");
    EXPECT_EQ(m::flatten_newlines(std::string(141, 'x'), 140), std::string(139, 'x') + "\u2026");
    EXPECT_EQ(m::flatten_newlines("abc", 0), "\u2026");
}
