// The messages and conversations functions over real HTTP.
#include <gtest/gtest.h>

#include "net/dispatch/dispatch_harness.hpp"
#include "net/dispatch/conv/dispatch_conv.hpp"
#include "net/dispatch/rows_harness.hpp"
#include "records/message_records.hpp"

namespace quorvane::testing {
namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;
using dispatch::OnFailure;
using fixtures::Reply;
using Json = fixtures::Json;

// Holds the messages and conversations functions to their failure table, the requests they send
// and the values they make of replies. The helpers unwrap a successful call, so a test can use its
// list or id at once. Most tests script a route and look at one reshaping; the reaction test and
// the round trip work on chats the loopback backend keeps. The client remembers reactions in
// api->session.reactions from one call to the next, and a listed page updates that memory, so the
// order of toggles and listings decides which request goes out.
class ConvDispatch : public DispatchHarness {
protected:
    //! The Value of a call that must succeed.
    BackendValue value_of(std::string name, BackendObject args = {}) {
        // The name is passed on without a move because the failure message below still needs it.
        auto outcome = call(name, std::move(args));
        // An expectation, since gtest's fatal assertions can't be used in a function that returns
        // a value. After a failure the caller goes on with whatever value there is, or an empty
        // one when the call gave no outcome.
        EXPECT_TRUE(outcome && outcome->kind == BackendReply::Kind::Value) << name;
        return outcome ? outcome->value : BackendValue{};
    }
    std::string text_of(std::string name, BackendObject args = {}) {
        // A value that is no string becomes "" without a failure of its own; it shows up where the
        // text is used.
        auto v = value_of(std::move(name), std::move(args));
        return v.as_string() ? *v.as_string() : std::string{};
    }
};

TEST(ConvFunctionTable, EachFunctionHasItsFailureMapping) {
    // A stands for AnswerNull here, another mapping than the A of the auth table:
    // conversations:markRead on an unknown conversation ends as ok(nullptr), so its caller doesn't
    // hear of the refusal.
    constexpr auto C = OnFailure::Cleaned;
    constexpr auto P = OnFailure::Passed;
    constexpr auto A = OnFailure::AnswerNull;
    constexpr auto X = OnFailure::NoRequest;
    // The flag in the last column decides how a missing argument is reported. With true, as for
    // messages:list, it is a Local failure that carries the text; without it, as for
    // messages:purge, it is an error message. messages:send and conversations:markRead require
    // nothing here because without their input they end as ok(nullptr).
    expect_rows_match(dispatch_conv::rows(), {
        {"messages:list", P, X, {"conversationId"}, "messages:list missing conversationId", true},
        {"messages:send", C},
        {"messages:edit", C},
        {"messages:remove", C},
        {"messages:purge", C, X, {"messageId"}, "Message id required"},
        {"messages:search", X},
        {"messages:listPinned", P, X, {"conversationId"}, "messages:listPinned missing conversationId", true},
        {"messages:pinMessage", C},
        {"messages:unpinMessage", C},
        {"messages:toggleReaction", C, X, {"messageId", "emoji"}, "messages:toggleReaction missing messageId/emoji",
         true},
        {"messages:clearConversation", C, X, {"conversationId"}, "Conversation id required"},
        {"messages:purgeAllHistory", C, X, {"conversationId"}, "Conversation id required"},
        {"messages:listEditHistory", X},
        {"messages:generateAttachmentUploadUrl", X},
        {"conversations:listMyConversations", P},
        {"conversations:getOrCreateDirect", C},
        {"conversations:createGroup", C},
        {"conversations:openSupportDm", C},
        {"conversations:markRead", A},
        {"conversations:getConversation", P, X, {"conversationId"}, "Conversation id required"},
        {"conversations:readStates", P},
    });
}

TEST_F(ConvDispatch, FailedRequestsEndAsTheTableSays) {
    const BackendObject conv{{"conversationId", "c1"}};
    const BackendObject msg{{"messageId", "m1"}};
    // messages:send gets a body because a blank message is never sent, which would leave no
    // failure to look at. The toggle uses a message id of its own, "m-table", since a reaction
    // remembered for it would turn the PUT into a DELETE. Several functions share a route, such as
    // listPinned with list and readStates with getConversation, and each still needs its entry
    // because its mapping is its own.
    check_failure_table(dispatch_conv::rows(),
                        {
                            {"messages:list", conv, "GET", "/conversations/{}/messages"},
                            {"messages:send", {{"conversationId", "c1"}, {"body", "hi"}}, "POST",
                             "/conversations/{}/messages"},
                            {"messages:edit", msg, "PATCH", "/messages/{}"},
                            {"messages:remove", msg, "DELETE", "/messages/{}"},
                            {"messages:purge", msg, "DELETE", "/messages/{}"},
                            {"messages:listPinned", conv, "GET", "/conversations/{}/messages"},
                            {"messages:pinMessage", msg, "POST", "/messages/{}/pin"},
                            {"messages:unpinMessage", msg, "DELETE", "/messages/{}/pin"},
                            // Never reacted: the toggle adds.
                            {"messages:toggleReaction", {{"messageId", "m-table"}, {"emoji", "x"}}, "PUT",
                             "/messages/{}/reactions/{}"},
                            {"messages:clearConversation", conv, "DELETE", "/conversations/{}/messages"},
                            {"messages:purgeAllHistory", conv, "DELETE", "/conversations/{}/messages"},
                            {"conversations:listMyConversations", {}, "GET", "/conversations"},
                            {"conversations:getOrCreateDirect", {}, "POST", "/conversations/direct"},
                            {"conversations:createGroup", {}, "POST", "/conversations/group"},
                            {"conversations:openSupportDm", {}, "POST", "/conversations/support"},
                            {"conversations:markRead", conv, "PATCH", "/conversations/{}/read"},
                            {"conversations:getConversation", conv, "GET", "/conversations/{}"},
                            {"conversations:readStates", conv, "GET", "/conversations/{}"},
                        });
}

// What each function sends: method, target and body (null: no body).
TEST_F(ConvDispatch, Requests) {
    using Case = RequestCase;
    const BackendObject c1{{"conversationId", "c1"}};
    // Paging numbers are cut to whole ones and held in range. The limit is 100 when absent and
    // stays within 1 to 100: 250 gives 100, 0 and -3 give 1, 20.7 gives 20. "before" appears in
    // the query only when a number was given: 999.9 becomes 999, and 1e300, which no 64-bit
    // integer can hold, stops at the largest one, 9223372036854775807.
    const std::vector<Case> cases = {
        {"messages:list", c1, "GET", "/conversations/c1/messages?limit=100", nullptr},
        {"messages:list", {{"conversationId", "c1"}, {"limit", std::int64_t{250}}}, "GET",
         "/conversations/c1/messages?limit=100", nullptr},
        {"messages:list", {{"conversationId", "c1"}, {"limit", std::int64_t{0}}}, "GET",
         "/conversations/c1/messages?limit=1", nullptr},
        {"messages:list", {{"conversationId", "c1"}, {"limit", std::int64_t{-3}}}, "GET",
         "/conversations/c1/messages?limit=1", nullptr},
        {"messages:list", {{"conversationId", "c1"}, {"limit", 20.7}}, "GET", "/conversations/c1/messages?limit=20",
         nullptr},
        // A number given as a text is no number here.
        {"messages:list", {{"conversationId", "c1"}, {"limit", "50"}, {"before", "5"}}, "GET",
         "/conversations/c1/messages?limit=100", nullptr},
        {"messages:list", {{"conversationId", "c1"}, {"before", 999.9}}, "GET",
         "/conversations/c1/messages?limit=100&before=999", nullptr},
        {"messages:list", {{"conversationId", "c1"}, {"before", 1e300}}, "GET",
         "/conversations/c1/messages?limit=100&before=9223372036854775807", nullptr},
        {"messages:list", {{"conversationId", "a/b?x"}}, "GET", "/conversations/a%2Fb%3Fx/messages?limit=100",
         nullptr},
        {"messages:send", {{"conversationId", "c1"}, {"body", "  hi "}}, "POST", "/conversations/c1/messages",
         {{"body", "  hi "}}},
        {"messages:send", {{"conversationId", "c1"}, {"body", "  "}, {"encrypted", true}}, "POST",
         "/conversations/c1/messages", {{"body", "  "}, {"encrypted", true}}},
        {"messages:send",
         {{"conversationId", "c1"},
          {"attachmentStorageId", "k1"},
          {"replyToMessageId", ""},
          {"mentionUserIds", BackendArray{"u1", std::int64_t{3}, "u2"}},
          {"mentionEveryone", true},
          {"encrypted", false}},
         "POST",
         "/conversations/c1/messages",
         {{"body", ""}, {"attachmentKey", "k1"}, {"replyTo", ""}, {"mentionUserIds", {"u1", "u2"}},
          {"mentionEveryone", true}}},
        {"messages:send", {{"conversationId", "c1"}, {"body", "x"}, {"mentionUserIds", BackendArray{}}}, "POST",
         "/conversations/c1/messages", {{"body", "x"}}},
        {"messages:edit", {{"messageId", "m1"}, {"body", "new"}}, "PATCH", "/messages/m1", {{"body", "new"}}},
        {"messages:remove", {{"messageId", "m1"}}, "DELETE", "/messages/m1", nullptr},
        {"messages:remove", {}, "DELETE", "/messages/", nullptr},
        {"messages:purge", {{"messageId", "m.1"}}, "DELETE", "/messages/m.1?permanent=true", nullptr},
        {"messages:listPinned", c1, "GET", "/conversations/c1/messages?limit=100", nullptr},
        {"messages:pinMessage", {{"messageId", "m1"}}, "POST", "/messages/m1/pin", nullptr},
        {"messages:unpinMessage", {{"messageId", "m1"}}, "DELETE", "/messages/m1/pin", nullptr},
        {"messages:toggleReaction", {{"messageId", "m-req-1"}, {"emoji", "\xF0\x9F\x91\x8D"}}, "PUT",
         "/messages/m-req-1/reactions/%F0%9F%91%8D", nullptr},
        {"messages:toggleReaction", {{"messageId", "m-req-2"}, {"emoji", "a+b"}}, "PUT",
         "/messages/m-req-2/reactions/a%2Bb", nullptr},
        {"messages:clearConversation", c1, "DELETE", "/conversations/c1/messages?all=true", nullptr},
        {"messages:purgeAllHistory", c1, "DELETE", "/conversations/c1/messages?all=true", nullptr},
        {"conversations:listMyConversations", {}, "GET", "/conversations", nullptr},
        {"conversations:getOrCreateDirect", {{"friendUserId", "u2"}}, "POST", "/conversations/direct",
         {{"userId", "u2"}}},
        {"conversations:createGroup", {{"name", " Team "}, {"memberUserIds", BackendArray{"u2", true, "u3"}}}, "POST",
         "/conversations/group", {{"name", " Team "}, {"userIds", {"u2", "u3"}}}},
        {"conversations:createGroup", {}, "POST", "/conversations/group", {{"name", ""}, {"userIds", Json::array()}}},
        // The backend picks the staff member when no peer is named; no user search is made.
        {"conversations:openSupportDm", {}, "POST", "/conversations/support", Json::object()},
        {"conversations:openSupportDm", {{"peerUserId", "u9"}}, "POST", "/conversations/support", {{"userId", "u9"}}},
        {"conversations:markRead", c1, "PATCH", "/conversations/c1/read", nullptr},
        {"conversations:getConversation", {{"conversationId", "a/b"}}, "GET", "/conversations/a%2Fb", nullptr},
        {"conversations:readStates", c1, "GET", "/conversations/c1", nullptr},
    };
    // In messages:send the body goes out with its spaces untouched, "encrypted" appears only when
    // true, and mentions keep their strings: "u1", 3, "u2" becomes u1 and u2, and an empty list is
    // left out altogether. An empty replyToMessageId is still a string and is sent.
    // messages:remove has no required id, so without one it goes to "/messages/". The two toggles
    // use different message ids, so neither meets a remembered reaction, and the emoji's UTF-8
    // bytes are escaped one by one.
    check_requests(cases);
}

TEST_F(ConvDispatch, FunctionsThatSendNothing) {
    using Case = LocalCase;
    // An id that is empty or no string counts as missing. A message of spaces, tabs and line
    // breaks has nothing to send and ends as ok(nullptr), unless it is encrypted or has an
    // attachment; an attachment id given as the number 1 is no attachment. markRead without an id
    // ends in the same null as a failed markRead.
    const std::vector<Case> cases = {
        {"messages:list", {{"conversationId", ""}}, failed(Kind::Local, "messages:list missing conversationId")},
        {"messages:listPinned", {}, failed(Kind::Local, "messages:listPinned missing conversationId")},
        {"messages:toggleReaction", {{"messageId", "m1"}}, failed(Kind::Local, "messages:toggleReaction missing messageId/emoji")},
        {"messages:toggleReaction", {{"emoji", "x"}}, failed(Kind::Local, "messages:toggleReaction missing messageId/emoji")},
        {"messages:purge", {}, BackendReply::error_message("Message id required")},
        {"messages:clearConversation", {}, BackendReply::error_message("Conversation id required")},
        {"messages:purgeAllHistory", {{"conversationId", std::int64_t{1}}},
         BackendReply::error_message("Conversation id required")},
        {"messages:search", {{"query", "x"}}, BackendReply::error_message("Search not available yet")},
        {"messages:generateAttachmentUploadUrl", {},
         BackendReply::error_message("Attachment upload is handled internally now")},
        {"messages:listEditHistory", {{"messageId", "m1"}}, BackendReply::ok(BackendArray{})},
        {"messages:send", {{"conversationId", "c1"}, {"body", " \t\n"}, {"encrypted", false}}, BackendReply::ok(nullptr)},
        {"messages:send", {{"conversationId", "c1"}, {"attachmentStorageId", std::int64_t{1}}}, BackendReply::ok(nullptr)},
        {"conversations:markRead", {}, BackendReply::ok(nullptr)},
        {"conversations:getConversation", {}, BackendReply::error_message("Conversation id required")},
        {"messages:frobnicate", {}, failed(Kind::Local, "unmapped path messages:frobnicate")},
        {"conversations:list", {}, failed(Kind::Local, "unmapped path conversations:list")},
    };
    // "conversations:list" stands among the unmapped names because only the full
    // "listMyConversations" exists; a likely short form isn't resolved to it.
    check_local(cases);
}

TEST_F(ConvDispatch, MessageListIsReversedAndReshaped) {
    // Three ways a backend may describe a message: B has its id under "message_id" and an
    // attachment key, and C has its author as a nested object.
    backend.answer("GET", "/conversations/{}/messages",
                   Reply::json({{"items",
                                 {{{"id", "A"}, {"body", "first"}, {"created_at", 1700000000}},
                                  {{"message_id", "B"}, {"attachment_key", "k"}},
                                  {{"id", "C"}, {"author", {{"id", "u1"}, {"display_name", "Ann"}}}}}}}));
    auto list = value_of("messages:list", {{"conversationId", "c1"}});
    // as_array() gives a null pointer for anything but a list, and the lines below dereference it.
    ASSERT_TRUE(list.as_array());
    ASSERT_EQ(list.as_array()->size(), 3u);
    // The reply's last entry, C, must come first. The middle one keeps its index through the
    // reversal, which is why B can be read at 1.
    const auto& first = *(*list.as_array())[0].as_object();
    const auto& last = *(*list.as_array())[2].as_object();
    EXPECT_EQ(first.at("id"), BackendValue("C"));
    EXPECT_EQ(first.at("authorName"), BackendValue("Ann"));
    EXPECT_EQ((*list.as_array())[1].as_object()->at("attachmentUrl"), BackendValue(backend.base_url() + "/files/k"));
    EXPECT_EQ(last.at("id"), BackendValue("A"));
    // The 1700000000 seconds of "created_at" come out as 1700000000000 milliseconds.
    EXPECT_EQ(last.at("sentAt"), BackendValue(1700000000000.0));

    // Here "messages" holds an object where a list belongs. That reads as an empty page and a
    // success.
    backend.answer("GET", "/conversations/{}/messages", Reply::json({{"messages", {{"not", "a list"}}}}));
    EXPECT_EQ(value_of("messages:list", {{"conversationId", "c1"}}), BackendValue(BackendArray{}));
}

TEST_F(ConvDispatch, ListEntriesThatAreNoObjectsAreSkipped) {
    // One entry of each JSON kind that isn't an object: array, string, number, null and boolean.
    // They are passed over one by one, so a bad entry doesn't fail the page.
    const auto junk = Json::array({Json::array({1, 2}), "text", 5, nullptr, true});
    backend.answer("GET", "/conversations/{}/messages", Reply::json({{"items", junk}}));
    EXPECT_EQ(value_of("messages:list", {{"conversationId", "c1"}}), BackendValue(BackendArray{}));
    // The conversation list is read with the same tolerance, under its own "conversations" member.
    backend.answer("GET", "/conversations", Reply::json({{"conversations", junk}}));
    EXPECT_EQ(value_of("conversations:listMyConversations", {}), BackendValue(BackendArray{}));
}

TEST_F(ConvDispatch, PinnedMessages) {
    // Of the 66 messages built here the first three must drop out: a call, a deleted message and
    // one that isn't pinned. That leaves "long", "sealed", "wide" and p0 to p59, 63 in all, more
    // than the list will hold.
    Json messages = Json::array();
    messages.push_back({{"id", "call"}, {"pinned", true}, {"kind", "call"}});
    messages.push_back({{"id", "gone"}, {"pinned", true}, {"deleted", true}});
    messages.push_back({{"id", "loose"}, {"pinned", false}});
    messages.push_back({{"id", "long"}, {"pinned", true}, {"body", std::string(100, 'x')}, {"author_name", "Ann"}});
    // "pinned" given as the number 1 counts as pinned, unlike "unread" in a conversation entry,
    // where a number is no flag. The body is longer than a snippet, to show that encryption
    // prevents the cut.
    messages.push_back({{"id", "sealed"}, {"pinned", 1}, {"encrypted", true}, {"body", std::string(100, 'y')}});
    // 81 characters of two bytes each: cut by characters, not bytes.
    std::string wide;
    for (int i = 0; i < 81; ++i) wide += "\xC3\xA9";
    messages.push_back({{"id", "wide"}, {"pinned", true}, {"body", wide}});
    // Filler, enough of it to run past the limit of 50.
    for (int i = 0; i < 60; ++i) messages.push_back({{"id", "p" + std::to_string(i)}, {"pinned", true}});
    backend.answer("GET", "/conversations/{}/messages", Reply::json({{"messages", messages}}));

    auto pinned = value_of("messages:listPinned", {{"conversationId", "c1"}});
    ASSERT_TRUE(pinned.as_array());
    const auto& rows = *pinned.as_array();
    // The result stops at 50 rows. The size is asserted because the lines below index up to 49.
    ASSERT_EQ(rows.size(), 50u);
    const auto& long_row = *rows[0].as_object();
    // Pinned rows keep the order of the reply; they aren't reversed as the message list is.
    EXPECT_EQ(long_row.at("id"), BackendValue("long"));
    // 100 characters are cut to the first 80, and three dots are added.
    EXPECT_EQ(long_row.at("snippet"), BackendValue(std::string(80, 'x') + "..."));
    EXPECT_EQ(long_row.at("authorName"), BackendValue("Ann"));
    EXPECT_EQ(long_row.at("pinned"), BackendValue(true));
    // Ciphertext is never cut.
    EXPECT_EQ(rows[1].as_object()->at("snippet"), BackendValue(std::string(100, 'y')));
    EXPECT_EQ(rows[1].as_object()->at("encrypted"), BackendValue(true));
    // 81 characters are one over the limit. The first 80 take 160 bytes, so a cut after 80 bytes
    // would have kept just 40 of them.
    EXPECT_EQ(rows[2].as_object()->at("snippet"), BackendValue(wide.substr(0, 160) + "..."));
    // Three rows come before p0, so p0 is at index 3 and index 49 holds p46.
    EXPECT_EQ(rows[49].as_object()->at("id"), BackendValue("p46"));
}

TEST_F(ConvDispatch, ClearingCountsWhatWent) {
    struct Case {
        Json reply;
        double purged;
    };
    // The count may come under several names. "purged" wins over "count", and the text "7" is read
    // as the number 7. A reply without a count, even a null one, gives 0: the request succeeded,
    // and only the number is unknown.
    const std::vector<Case> cases = {
        {{{"deleted", 12}}, 12},
        {{{"purged", "7"}, {"count", 3}}, 7},
        {{{"count", 3}}, 3},
        {{{"ok", true}}, 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        // Scripting the same route again replaces the previous case's answer, so nothing needs
        // clearing.
        backend.answer("DELETE", "/conversations/{}/messages", Reply::json(c.reply));
        // "done" is true whatever the reply says, since a reply that got here means the request
        // went through.
        EXPECT_EQ(call("messages:clearConversation", {{"conversationId", "c1"}}),
                  BackendReply::ok(BackendObject{{"purged", c.purged}, {"done", true}}));
    }
}

TEST_F(ConvDispatch, ConversationEntries) {
    struct Case {
        const char* what;
        Json entry;
        BackendObject expected;
    };
    // Small times are taken as seconds: 5 becomes 5000, 0.0025 becomes 2.5 and is rounded to 3,
    // and -4 becomes 0. Without a boolean "unread" the times decide, with a missing read position
    // as 0: c5 has 3 against 0 and is unread, c6 has 0 against 0 and isn't. "conversation_id" wins
    // over "id", the title falls back to the peer's name and then to "Chat", and an empty peer id
    // leaves peerUserId out.
    const std::vector<Case> cases = {
        {"seconds become milliseconds; the read position is compared as given",
         {{"id", "c1"}, {"kind", "direct"}, {"peer_display_name", "Bo"}, {"peer_user_id", "u2"},
          {"last_message_at", 1700000000}, {"last_read_at", 1700000000}, {"mention_count", 2}},
         {{"conversationId", "c1"}, {"kind", "direct"}, {"title", "Bo"}, {"peerUserId", "u2"},
          {"lastMessageAt", 1700000000000.0}, {"unread", true}, {"mentionCount", 2.0}, {"isSupport", false}}},
        {"milliseconds stay; read after the last message",
         {{"conversation_id", "c2"}, {"id", "x"}, {"title", "Team"}, {"last_message_at", 1700000000000.0},
          {"last_read_at", 1700000000000.0}},
         {{"conversationId", "c2"}, {"kind", ""}, {"title", "Team"}, {"lastMessageAt", 1700000000000.0},
          {"unread", false}, {"mentionCount", 0.0}, {"isSupport", false}}},
        {"an unread flag wins over the times; a number is no flag",
         {{"id", "c3"}, {"unread", false}, {"last_message_at", 5}},
         {{"conversationId", "c3"}, {"kind", ""}, {"title", "Chat"}, {"lastMessageAt", 5000.0}, {"unread", false},
          {"mentionCount", 0.0}, {"isSupport", false}}},
        {"unread given as a number",
         {{"id", "c4"}, {"unread", 1}, {"last_message_at", -4}, {"peer_user_id", ""}},
         {{"conversationId", "c4"}, {"kind", ""}, {"title", "Chat"}, {"lastMessageAt", 0.0}, {"unread", false},
          {"mentionCount", 0.0}, {"isSupport", false}}},
        {"support by title",
         {{"id", "c5"}, {"title", "SUPPORT"}, {"last_message_at", 2.5e-3}},
         {{"conversationId", "c5"}, {"kind", ""}, {"title", "SUPPORT"}, {"lastMessageAt", 3.0}, {"unread", true},
          {"mentionCount", 0.0}, {"isSupport", true}}},
        {"support by system flag",
         {{"id", "c6"}, {"is_system", true}, {"peer_id", "u7"}},
         {{"conversationId", "c6"}, {"kind", ""}, {"title", "Chat"}, {"peerUserId", "u7"}, {"lastMessageAt", 0.0},
          {"unread", false}, {"mentionCount", 0.0}, {"isSupport", true}}},
    };
    // Both lists are filled from the cases in step, and all entries go out in one reply. The order
    // is kept on the way back, so index i belongs to case i throughout.
    Json entries = Json::array();
    BackendArray expected;
    for (const auto& c : cases) {
        entries.push_back(c.entry);
        expected.push_back(c.expected);
    }
    backend.answer("GET", "/conversations", Reply::json({{"conversations", entries}}));
    auto list = value_of("conversations:listMyConversations");
    ASSERT_TRUE(list.as_array());
    // Also guards the index reads in the loop, and would catch an entry that was dropped.
    ASSERT_EQ(list.as_array()->size(), cases.size());
    // Compared one at a time, so that a failure names its case.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ((*list.as_array())[i], BackendValue(expected[i])) << cases[i].what;
}

TEST_F(ConvDispatch, CreatedConversationIds) {
    struct Case {
        Json reply;
        client::Outcome outcome;
    };
    // The id may stand at the top or inside "conversation", there as "id" or "conversation_id". A
    // reply without any is a BadReply although the request succeeded: the caller would otherwise
    // get an empty id and take it for a conversation.
    const std::vector<Case> cases = {
        {{{"id", "c1"}}, BackendReply::ok("c1")},
        {{{"conversation", {{"id", "c2"}}}}, BackendReply::ok("c2")},
        {{{"conversation", {{"conversation_id", "c3"}}}}, BackendReply::ok("c3")},
        {{{"ok", true}}, failed(Kind::BadReply, "Unexpected server response")},
    };
    // The three functions read their reply alike, so each goes through all the cases.
    for (const char* name :
         {"conversations:getOrCreateDirect", "conversations:createGroup", "conversations:openSupportDm"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.reply.dump());
            // All three routes get the same answer, which spares the test from pairing each name
            // with its path.
            backend.clear_answers();
            for (const char* path : {"/conversations/direct", "/conversations/group", "/conversations/support"})
                backend.answer("POST", path, Reply::json(c.reply));
            EXPECT_EQ(call(name), c.outcome);
        }
    }
}

TEST_F(ConvDispatch, ReadStates) {
    // Each member gives its id in another way: as "user_id", inside "user", and as plain "id".
    backend.answer("GET", "/conversations/{}",
                   Reply::json({{"members",
                                 {{{"user_id", "u1"}, {"display_name", "Ann"}, {"last_read_at", "1700000000"}},
                                  {{"user", {{"id", "u2"}, {"display_name", "Bo"}}}},
                                  {{"id", "u3"}}}}}));
    // The text "1700000000" is read as a number and stays in seconds, unlike lastMessageAt in the
    // conversation list. A member without a read position gets 0, and one without a name is called
    // "Unknown".
    EXPECT_EQ(value_of("conversations:readStates", {{"conversationId", "c1"}}),
              BackendValue(BackendArray{
                  BackendObject{{"userId", "u1"}, {"displayName", "Ann"}, {"lastReadAt", 1700000000.0}},
                  BackendObject{{"userId", "u2"}, {"displayName", "Bo"}, {"lastReadAt", 0.0}},
                  BackendObject{{"userId", "u3"}, {"displayName", "Unknown"}, {"lastReadAt", 0.0}},
              }));
}

// One conversation's record, read as a list entry is: from its "conversation" member when it has
// one, else the reply itself; a channel's names its server.
TEST_F(ConvDispatch, OneConversationsRecord) {
    struct Case {
        Json reply;
        BackendValue expected;
    };
    // Expected twice below, from the wrapped and from the bare record. The 5 seconds become 5000,
    // and with no read position that makes the channel unread.
    const BackendObject channel{{"conversationId", "ch1"}, {"kind", "channel"},  {"title", "general"},
                                {"lastMessageAt", 5000.0},  {"unread", true},     {"mentionCount", 0.0},
                                {"isSupport", false},       {"serverId", "s1"}};
    // A channel has a "name" and no "title"; the name has to end up as the title.
    const Json record = {{"id", "ch1"}, {"kind", "channel"}, {"name", "general"}, {"last_message_at", 5},
                         {"server_id", "s1"}};
    // In the last case the server id is empty, so serverId is left out of the result, not handed
    // on as "".
    const std::vector<Case> cases = {
        {{{"conversation", record}, {"members", Json::array()}}, channel},
        {record, channel},
        {{{"conversation", {{"id", "g1"}, {"kind", "group"}, {"serverId", ""}}}},
         BackendObject{{"conversationId", "g1"}, {"kind", "group"}, {"title", "Chat"}, {"lastMessageAt", 0.0},
                       {"unread", false}, {"mentionCount", 0.0}, {"isSupport", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        backend.clear_answers();
        backend.answer("GET", "/conversations/{}", Reply::json(c.reply));
        // The id asked for needn't match the one in the reply: the route pattern takes any id, and
        // the result is built from the reply.
        EXPECT_EQ(value_of("conversations:getConversation", {{"conversationId", "ch1"}}), c.expected);
    }
}

// Reactions: what a page says the user reacted with decides whether the toggle adds or removes.
TEST_F(ConvDispatch, ReactionToggleFollowsTheListedPage) {
    // Ann has to exist before Bo can open a chat with her, and signing up Bo second makes him the
    // one who acts.
    const auto ann = sign_up("ann");
    sign_up("bo");  // signed in as bo from here on
    const auto chat = text_of("conversations:getOrCreateDirect", {{"friendUserId", ann}});
    // Asking for the same peer again must find the first chat and not make another.
    EXPECT_EQ(text_of("conversations:getOrCreateDirect", {{"friendUserId", ann}}), chat);
    EXPECT_EQ(call("messages:send", {{"conversationId", chat}, {"body", "hello"}}), BackendReply::ok(nullptr));

    // Sending answers null, not the new message's id, so the page is listed to get it.
    auto page = value_of("messages:list", {{"conversationId", chat}});
    ASSERT_EQ(page.as_array()->size(), 1u);
    // Copied out of the page, because page is assigned again further down and would take the
    // string with it.
    const auto id = *page.as_array()->front().as_object()->at("id").as_string();

    // The page says nothing yet: add.
    backend.clear_requests();
    // The log was cleared just before, so that only_request() looks at this toggle alone.
    EXPECT_EQ(call("messages:toggleReaction", {{"messageId", id}, {"emoji", ":)"}}), BackendReply::ok(nullptr));
    EXPECT_EQ(only_request().method, "PUT");
    // Remembered: remove.
    backend.clear_requests();
    // No page is listed in between; the client itself must have remembered that the first toggle
    // succeeded.
    EXPECT_EQ(call("messages:toggleReaction", {{"messageId", id}, {"emoji", ":)"}}), BackendReply::ok(nullptr));
    EXPECT_EQ(only_request().method, "DELETE");

    // Added again, then a page that says so: the next toggle removes.
    EXPECT_EQ(call("messages:toggleReaction", {{"messageId", id}, {"emoji", ":)"}}), BackendReply::ok(nullptr));
    api->session.reactions.set(id, ":)", false);  // forgotten, as after a restart
    // The backend still has the reaction while the client's memory says no. Listing has to put the
    // memory right; otherwise the next toggle would send a PUT for a reaction that is already
    // there.
    page = value_of("messages:list", {{"conversationId", chat}});
    const auto& reactions = *page.as_array()->front().as_object()->at("reactions").as_array();
    ASSERT_EQ(reactions.size(), 1u);
    EXPECT_EQ(reactions[0].as_object()->at("reactedByMe"), BackendValue(true));
    backend.clear_requests();
    EXPECT_EQ(call("messages:toggleReaction", {{"messageId", id}, {"emoji", ":)"}}), BackendReply::ok(nullptr));
    EXPECT_EQ(only_request().method, "DELETE");

    // A refused removal changes nothing: the next toggle tries to remove again.
    (void)call("messages:toggleReaction", {{"messageId", id}, {"emoji", "+"}});  // add
    // Scripted, because the reaction was really added and the loopback backend would have no
    // reason to refuse its removal.
    backend.answer("DELETE", "/messages/{}/reactions/{}", Reply::json({{"error", "Reaction not found"}}, 404));
    EXPECT_EQ(call("messages:toggleReaction", {{"messageId", id}, {"emoji", "+"}}),
              BackendReply::error_message("Reaction not found"));
    // The refusal stays scripted for the next toggle as well. Its outcome is of no interest, only
    // that it is again a DELETE, which shows the failed one didn't clear the memory.
    backend.clear_requests();
    (void)call("messages:toggleReaction", {{"messageId", id}, {"emoji", "+"}});
    EXPECT_EQ(only_request().method, "DELETE");
}

// The conversation road against the loopback backend's own state.
TEST_F(ConvDispatch, ConversationRoundTrip) {
    // Bo signs up last and so makes every call below.
    const auto ann = sign_up("ann");
    const auto cy = sign_up("cy");
    const auto bo = sign_up("bo");
    // Only Ann and Cy are named, yet the read states further down have three members: the creator
    // belongs to the group without being listed.
    const auto group = text_of("conversations:createGroup",
                               {{"name", "Team"}, {"memberUserIds", BackendArray{ann, cy}}});
    // One unknown member refuses the whole group. The conversation list later holds just two
    // entries, so nothing half made stays behind.
    EXPECT_EQ(call("conversations:createGroup", {{"name", "Team"}, {"memberUserIds", BackendArray{"nobody"}}}),
              BackendReply::error_message("Unknown user"));

    for (const char* body : {"one", "two", "three"})
        EXPECT_EQ(call("messages:send", {{"conversationId", group}, {"body", body}}), BackendReply::ok(nullptr));
    EXPECT_EQ(call("messages:send", {{"conversationId", "c-none"}, {"body", "x"}}),
              BackendReply::error_message("Conversation not found"));

    auto page = value_of("messages:list", {{"conversationId", group}, {"limit", std::int64_t{2}}});
    ASSERT_EQ(page.as_array()->size(), 2u);  // the newest two, oldest first
    const auto& two = *(*page.as_array())[0].as_object();
    EXPECT_EQ(two.at("body"), BackendValue("two"));
    EXPECT_EQ((*page.as_array())[1].as_object()->at("body"), BackendValue("three"));
    // Both are copies, since page is assigned again two lines on and two refers into it.
    const auto two_id = *two.at("id").as_string();
    const double two_at = *two.at("sentAt").as_float64();
    // "before" leaves out the message at that very time: "two" itself isn't returned, only "one".
    page = value_of("messages:list", {{"conversationId", group}, {"before", two_at}});
    ASSERT_EQ(page.as_array()->size(), 1u);
    EXPECT_EQ(page.as_array()->front().as_object()->at("body"), BackendValue("one"));

    EXPECT_EQ(call("messages:edit", {{"messageId", two_id}, {"body", "2"}}), BackendReply::ok(nullptr));
    EXPECT_EQ(call("messages:pinMessage", {{"messageId", two_id}}), BackendReply::ok(nullptr));
    auto pinned = value_of("messages:listPinned", {{"conversationId", group}});
    ASSERT_EQ(pinned.as_array()->size(), 1u);
    // The snippet shows the edited body, so the pinned list follows an edit made before the pin.
    EXPECT_EQ(pinned.as_array()->front().as_object()->at("snippet"), BackendValue("2"));
    EXPECT_EQ(call("messages:unpinMessage", {{"messageId", two_id}}), BackendReply::ok(nullptr));
    // Unlike marking as read, a repeated unpin is refused, and the caller sees the backend's text.
    EXPECT_EQ(call("messages:unpinMessage", {{"messageId", two_id}}),
              BackendReply::error_message("Message is not pinned"));
    EXPECT_EQ(value_of("messages:listPinned", {{"conversationId", group}}), BackendValue(BackendArray{}));

    // Has to come before the read states and the conversation list, which both check its effect.
    EXPECT_EQ(call("conversations:markRead", {{"conversationId", group}}), BackendReply::ok(nullptr));
    EXPECT_EQ(call("conversations:markRead", {{"conversationId", "c-none"}}), BackendReply::ok(nullptr));
    auto states = value_of("conversations:readStates", {{"conversationId", group}});
    ASSERT_EQ(states.as_array()->size(), 3u);  // bo, ann, cy
    EXPECT_EQ(states.as_array()->front().as_object()->at("userId"), BackendValue(bo));
    // The exact time isn't known to the test; above 0 is enough, because 0 is what a member
    // without a read position gets.
    EXPECT_GT(*states.as_array()->front().as_object()->at("lastReadAt").as_float64(), 0.0);

    // No peer is named, so the backend chooses; the entry below shows "u-staff", the one staff
    // user this test meets.
    auto support = text_of("conversations:openSupportDm");
    auto list = value_of("conversations:listMyConversations");
    ASSERT_EQ(list.as_array()->size(), 2u);
    const auto& team = *(*list.as_array())[0].as_object();
    EXPECT_EQ(team.at("title"), BackendValue("Team"));
    EXPECT_EQ(team.at("unread"), BackendValue(false));
    const auto& help = *(*list.as_array())[1].as_object();
    EXPECT_EQ(help.at("conversationId"), BackendValue(support));
    EXPECT_EQ(help.at("isSupport"), BackendValue(true));
    EXPECT_EQ(help.at("peerUserId"), BackendValue("u-staff"));
    // Only staff can be named as the support peer.
    EXPECT_EQ(call("conversations:openSupportDm", {{"peerUserId", ann}}),
              BackendReply::error_message("Not a staff member"));

    // Removing leaves something behind that a purge can still find, which is why the first purge
    // succeeds and the second doesn't.
    EXPECT_EQ(call("messages:remove", {{"messageId", two_id}}), BackendReply::ok(nullptr));
    EXPECT_EQ(call("messages:purge", {{"messageId", two_id}}), BackendReply::ok(nullptr));
    EXPECT_EQ(call("messages:purge", {{"messageId", two_id}}), BackendReply::error_message("Message not found"));
    // Three messages were sent and "two" has already been purged, so "one" and "three" are left to
    // count.
    EXPECT_EQ(call("messages:clearConversation", {{"conversationId", group}}),
              BackendReply::ok(BackendObject{{"purged", 2.0}, {"done", true}}));
    EXPECT_EQ(value_of("messages:list", {{"conversationId", group}}), BackendValue(BackendArray{}));
}

}  // namespace
}  // namespace quorvane::testing
