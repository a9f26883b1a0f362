/*
 * Checks how a backend object decodes to a conversation, how the id of a created conversation is
 * found in a REST reply, and how group members become an array. The decoder cases pin what a
 * missing or wrongly typed field falls back to, while the id lookup reports an error when it finds
 * no usable id.
 */
#include "records/conversation_records.hpp"

#include <gtest/gtest.h>

#include <set>
#include <nlohmann/json.hpp>

using namespace quorvane::api;
using nlohmann::json;

TEST(Conversation, SupportFlag) {
    struct Case {
        BackendObject obj;
        bool support;
    } cases[] = {
        {{{"title", "SUPPORT"}}, true},
        {{{"title", "quorvane SUPPORT"}}, true},
        {{{"title", "Support team"}}, false},
        {{{"title", " support"}}, false},
        {{{"title", "support"}, {"isSupport", false}}, true},
        {{{"title", "Chat"}, {"isSupport", true}}, true},
        {{{"title", "Chat"}, {"isSupport", 1}}, false},
        {{}, false},
    };
    // The whole title is compared without regard to letter case, so "Support team" and a leading
    // space fail. Either the title or a Boolean true is enough: false does not undo the title, and
    // 1 is no Boolean.
    for (const auto& c : cases) EXPECT_EQ(decode_conversation(c.obj).is_support, c.support) << debug_string(c.obj);
}

TEST(Conversation, Fields) {
    auto c = decode_conversation({{"conversationId", "c1"}, {"kind", "direct"}, {"peerUserId", 5},
                                  {"mentionCount", 2.7}, {"lastMessageAt", std::int64_t{1'700'000'000'123}},
                                  {"unread", "yes"}});
    EXPECT_EQ(c.conversation_id, "c1");
    EXPECT_EQ(c.kind, "direct");
    EXPECT_EQ(c.peer_user_id, std::nullopt);
    EXPECT_EQ(c.mention_count, 2u);
    EXPECT_EQ(c.last_message_at, 1'700'000'000'123);
    EXPECT_FALSE(c.unread);

    // An empty peer id is kept as a value, unlike the 5 above, which gives none. A negative count
    // becomes 0 instead of wrapping in the unsigned field.
    auto d = decode_conversation({{"peerUserId", ""}, {"mentionCount", -1}, {"unread", true}});
    EXPECT_EQ(d.peer_user_id, std::optional<std::string>(""));
    EXPECT_EQ(d.mention_count, 0u);
    EXPECT_TRUE(d.unread);
}

TEST(Conversation, CreatedId) {
    struct Case {
        const char* body;
        std::expected<BackendValue, std::string> want;
    } cases[] = {
        {R"({"conversation": {"id": "c1"}})", BackendValue{"c1"}},
        {R"({"conversation": {"conversation_id": "c2"}, "conversationId": null})", BackendValue{"c2"}},
        {R"({"id": 7})", BackendValue{"7"}},
        {R"({"id": "", "conversation_id": "c3"})", std::unexpected(std::string("Unexpected server response"))},
        {R"({"id": true, "conversation_id": "c3"})", BackendValue{"c3"}},
        {R"(["c1"])", std::unexpected(std::string("Unexpected server response"))},
    };
    // An empty "id" ends the search with an error even though "conversation_id" holds "c3", while
    // a Boolean "id" is passed over. The number 7 is accepted as the text "7".
    for (const auto& c : cases) EXPECT_EQ(rest_conversation_id(json::parse(c.body)), c.want) << c.body;
}

TEST(Conversation, GroupMembersInSetOrder) {
    std::set<std::string> ids;
    ids.insert("b");
    ids.insert("a");
    // std::set iterates in sorted order, so inserting "b" first still gives "a", "b".
    EXPECT_EQ(group_member_array(ids), (BackendValue{BackendArray{"a", "b"}}));
}
