// The message and conversation-opening tasks over real HTTP against the loopback backend: what
// each sends, and the result message each ends with.
#include "tasks/conversation_tasks.hpp"
#include "tasks/message_tasks.hpp"

#include "loopback_backend.hpp"
#include "net/client/upload.hpp"
#include "routes_conv.hpp"
#include "runtime/runtime.hpp"
#include "state/failure_lines.hpp"
#include "state/status_lines.hpp"
#include "state/update/reduce.hpp"

#include <gtest/gtest.h>

#include <boost/asio/use_future.hpp>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
namespace job = quorvane::job;

namespace {

struct MessageBackend {
    fx::LoopbackBackend backend;
    q::runtime::Runtime rt{2};
    q::client::ApiHandle client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());
    std::string conversation = "c-1";

    MessageBackend() {
        q::client::set_session_token(*client, "tok");
        fx::add_conv_routes(backend);
        backend.with_data([&](fx::BackendData& d) {
            d.world.add_user("u-ann", "ann", "tok");
            d.world.add_user("u-bo", "bo", "tok-bo");
            d.world.conversations.push_back({conversation, "group", "Crew", {"u-ann", "u-bo"}, 0, {}, 0});
        });
    }

    q::StateMsg run(q::runtime::Task<q::StateMsg> task) {
        return q::runtime::asio::co_spawn(rt.executor(), std::move(task), q::runtime::asio::use_future).get();
    }
    template <class M, class Area>
    M result(q::runtime::Task<q::StateMsg> task) {
        auto m = run(std::move(task));
        return std::get<M>(std::get<Area>(m));
    }
    //! The JSON body of the last request to `method` `path`.
    fx::Json last_body(const std::string& method, const std::string& path) {
        fx::Json body;
        for (const auto& r : backend.requests())
            if (r.method == method && r.target == path) body = fx::Json::parse(r.body.empty() ? "null" : r.body);
        return body;
    }
    std::size_t count(const std::string& method, const std::string& path) {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.method == method && r.target == path;
        return n;
    }
    //! A single call as the reducer builds it: the session's token and `args`, the values handed back.
    template <class Task>
    job::Call<Task> call(Task task, q::api::BackendObject args, std::string target_id = {}, std::string value = {}) {
        auto c = job::session_call(task, client, "tok");
        for (auto& [key, v] : args) c.args.insert_or_assign(key, std::move(v));
        c.target_id = std::move(target_id);
        c.value = std::move(value);
        return c;
    }
};

}  // namespace

TEST(MessageTasks, TheSendRoadsCarryExactlyTheirKeys) {
    MessageBackend b;
    const std::string path = "/conversations/c-1/messages";
    auto sent = b.result<msg::MessageSent, q::MessagesMsg>(
        q::tasks::task_messages_send_3({b.client, "tok", b.conversation, "plain words", false, std::nullopt, std::nullopt}));
    EXPECT_FALSE(sent.error) << sent.error->text;
    EXPECT_EQ(b.last_body("POST", path), (fx::Json{{"body", "plain words"}}));

    // The history copy is always marked encrypted, and its answer names its outbox entry; a
    // sealed group message with a reply is marked too.
    const auto copy = b.result<msg::HistoryCopySent, q::MessagesMsg>(
        q::tasks::task_messages_send({b.client, "tok", b.conversation, "VKR3..", std::nullopt, "out-1"}));
    EXPECT_EQ(copy.copy_id, "out-1");
    EXPECT_FALSE(copy.error);
    EXPECT_EQ(b.last_body("POST", path), (fx::Json{{"body", "VKR3.."}, {"encrypted", true}}));
    b.backend.with_data([&](fx::BackendData& d) { d.world.messages[b.conversation].clear(); });

    auto first = b.result<msg::MessageSent, q::MessagesMsg>(
        q::tasks::task_messages_send_3({b.client, "tok", b.conversation, "quoted", false, std::nullopt, std::nullopt}));
    std::string quoted_id;
    b.backend.with_data([&](fx::BackendData& d) { quoted_id = d.world.messages[b.conversation].back().record["id"]; });
    q::api::FileUpload file{{'G', 'I', 'F', '8'}, "attachment.gif"};
    b.result<msg::MessageSent, q::MessagesMsg>(
        q::tasks::task_messages_send_3({b.client, "tok", b.conversation, "VGK1..", true, file, quoted_id}));
    const auto body = b.last_body("POST", path);
    EXPECT_EQ(body["encrypted"], true);
    EXPECT_EQ(body["replyTo"], quoted_id);
    ASSERT_TRUE(body.contains("attachmentKey"));
    b.backend.with_data([&](fx::BackendData& d) {
        EXPECT_EQ(d.world.files.at(body["attachmentKey"].get<std::string>()).bytes, "GIF8");
    });

    // A refused upload sends no message and carries the upload's failure: refused before it left.
    const auto before = b.count("POST", path);
    q::api::FileUpload big{std::vector<std::uint8_t>(q::client::max_upload_bytes + 1, 0), "attachment.png"};
    auto refused = b.result<msg::MessageSent, q::MessagesMsg>(
        q::tasks::task_messages_send_3({b.client, "tok", b.conversation, "x", false, big, std::nullopt}));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind, q::client::Failure::Kind::Local);
    EXPECT_FALSE(refused.maybe_sent);
    EXPECT_EQ(b.count("POST", path), before);
}

TEST(MessageTasks, ClearingSumsWhatTheBackendRemoved) {
    for (const std::uint64_t stored : {3u, 1u, 0u}) {
        MessageBackend b;
        b.backend.with_data([&](fx::BackendData& d) { d.world.messages[b.conversation].resize(stored); });
        auto cleared = b.result<msg::ChatCleared, q::MessagesMsg>(
            q::tasks::task_messages_clear_conversation({b.client, "tok", b.conversation}));
        ASSERT_TRUE(cleared.result) << stored;
        EXPECT_EQ(*cleared.result, stored);
        EXPECT_EQ(cleared.conversation_id, b.conversation);  // the answer names the chat it cleared
        EXPECT_EQ(b.count("DELETE", "/conversations/c-1/messages?all=true"), 1u);
    }
    MessageBackend b;
    auto refused = b.result<msg::ChatCleared, q::MessagesMsg>(q::tasks::task_messages_clear_conversation({b.client, "tok", "c-none"}));
    ASSERT_FALSE(refused.result);
    ASSERT_TRUE(refused.result.error().failure);
    EXPECT_EQ(refused.result.error().failure->kind, q::client::Failure::Kind::Refused);
    EXPECT_EQ(refused.result.error().failure->message, "Conversation not found");
    EXPECT_EQ(refused.conversation_id, "c-none");
    // The shipped limit on passes.
    EXPECT_EQ(q::tasks::clear_pass_limit, 100u);
}

// A send whose request went out and whose reply was lost says the backend may hold it; one that
// never left, or was refused, does not.
TEST(MessageTasks, ASendWhoseReplyIsLostMayHaveBeenSent) {
    struct Case {
        const char* name;
        std::optional<fx::Reply> reply;
        bool failed;
        bool maybe_sent;
    };
    const Case cases[] = {
        {"answered", std::nullopt, false, false},
        {"reply lost", fx::Reply::with_mode(fx::Reply::Mode::DropNoReply), true, true},
        {"reply cut after its head", fx::Reply::with_mode(fx::Reply::Mode::HeadThenClose), true, true},
        {"refused", fx::Reply::text(500, R"({"error":"Boom"})"), true, false},
    };
    for (const auto& c : cases) {
        MessageBackend b;
        if (c.reply) b.backend.answer("POST", "/conversations/{}/messages", *c.reply);
        auto sent = b.result<msg::MessageSent, q::MessagesMsg>(
            q::tasks::task_messages_send_3({b.client, "tok", b.conversation, "hello", false, std::nullopt, std::nullopt}));
        EXPECT_EQ(sent.error.has_value(), c.failed) << c.name;
        EXPECT_EQ(sent.maybe_sent, c.maybe_sent) << c.name;
    }
    // Nothing listens where the backend should be: the request never left.
    MessageBackend b;
    auto nowhere = std::make_shared<q::client::ApiClient>(b.client->executor, "http://127.0.0.1:1");
    auto lost = b.result<msg::MessageSent, q::MessagesMsg>(
        q::tasks::task_messages_send_3({nowhere, "tok", b.conversation, "hello", false, std::nullopt, std::nullopt}));
    const std::string network = "Network error \u2014 check your connection and try again";
    ASSERT_TRUE(lost.error);
    EXPECT_EQ(lost.error->cause, q::client::Failure::Cause::Unreached);
    EXPECT_EQ(q::status::failure_detail(*lost.error), network);
    EXPECT_FALSE(lost.maybe_sent);
    // Its attachment's upload is the first to meet the network's failure, and says so alike.
    q::api::FileUpload picture{{'G', 'I', 'F', '8'}, "picture.gif"};
    auto unsent = b.result<msg::MessageSent, q::MessagesMsg>(
        q::tasks::task_messages_send_3({nowhere, "tok", b.conversation, "hello", false, picture, std::nullopt}));
    ASSERT_TRUE(unsent.error);
    EXPECT_EQ(unsent.error->cause, q::client::Failure::Cause::Unreached);
    EXPECT_FALSE(unsent.maybe_sent);
}

// The check before a second Send: the conversation's newest page, or why not.
TEST(MessageTasks, TheSentCheckReadsTheNewestPage) {
    MessageBackend b;
    auto first = b.result<msg::MessageSent, q::MessagesMsg>(
        q::tasks::task_messages_send_3({b.client, "tok", b.conversation, "on the page", false, std::nullopt, std::nullopt}));
    ASSERT_FALSE(first.error);
    using Task = q::MessageTask;
    auto checked = b.result<msg::SentChecked, q::MessagesMsg>(
        q::tasks::run_message_call(b.call(Task::CheckSent, {{"conversationId", b.conversation}}, b.conversation)));
    EXPECT_EQ(checked.conversation_id, b.conversation);
    ASSERT_TRUE(checked.page);
    ASSERT_EQ(checked.page->size(), 1u);
    EXPECT_EQ(checked.page->front().body, "on the page");
    auto refused = b.result<msg::SentChecked, q::MessagesMsg>(
        q::tasks::run_message_call(b.call(Task::CheckSent, {{"conversationId", "c-none"}}, "c-none")));
    ASSERT_FALSE(refused.page);
    EXPECT_EQ(refused.page.error().kind, q::client::Failure::Kind::Refused);
}

// A backend that went away: each action on a message fails as not reached, and the conversation's
// line says which action failed in the network's words, never the transport's.
TEST(MessageTasks, AnActionThatDoesNotReachTheBackendSaysWhatWasAsked) {
    MessageBackend b;
    auto sent = b.result<msg::MessageSent, q::MessagesMsg>(
        q::tasks::task_messages_send_3({b.client, "tok", b.conversation, "soon gone", false, std::nullopt, std::nullopt}));
    ASSERT_FALSE(sent.error);
    std::string id;
    b.backend.with_data([&](fx::BackendData& d) { id = d.world.messages[b.conversation].back().record["id"]; });
    b.backend.go_away();
    // A client with no connection kept alive from before: the request meets the refused port.
    auto fresh = std::make_shared<q::client::ApiClient>(b.client->executor, b.backend.base_url());
    q::client::set_session_token(*fresh, "tok");
    using Task = q::MessageTask;
    using Cause = q::ChatCause;
    const std::string network = "Network error \u2014 check your connection and try again";
    const struct {
        Task task;
        q::api::BackendObject args;
        Cause cause;
        std::string shown;
    } cases[] = {
        {Task::RemoveMessage, {{"messageId", id}}, Cause::DeleteFailed, "Could not delete the message: " + network},
        {Task::PurgeMessage, {{"messageId", id}}, Cause::PurgeFailed, "Could not delete the message for good: " + network},
        {Task::EditMessage, {{"messageId", id}, {"body", "changed"}}, Cause::EditFailed, "Could not edit the message: " + network},
        {Task::ToggleReaction, {{"messageId", id}, {"emoji", "+1"}}, Cause::ReactionFailed,
         "Could not change the reaction: " + network},
        {Task::ReportMessage, {{"messageId", id}, {"messageBody", "soon gone"}, {"reason", "spam"}}, Cause::ReportFailed,
         "Could not report the message: " + network},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        auto call = b.call(c.task, c.args, id, "+1");
        call.client = fresh;
        q::StateMsg done = b.run(q::tasks::run_message_call(std::move(call)));
        q::AppState s;
        s.connection.session = q::api::AuthSession{};
        s.connection.session->token = "tok";
        s.conversations.selected_conversation_id = b.conversation;
        q::update::reduce(s, std::move(done));
        ASSERT_TRUE(s.conversations.chat_line);
        EXPECT_EQ(s.conversations.chat_line->cause, c.cause);
        ASSERT_TRUE(s.conversations.chat_line->failure);
        EXPECT_EQ(s.conversations.chat_line->failure->cause, q::client::Failure::Cause::Unreached);
        EXPECT_EQ(q::status::chat_text(s), c.shown);
    }
    // Back again, the delete goes through and says nothing.
    b.backend.come_back();
    auto removed = b.run(q::tasks::run_message_call(b.call(Task::RemoveMessage, {{"messageId", id}}, id)));
    EXPECT_FALSE(std::get<msg::MessageDeleted>(std::get<q::MessagesMsg>(removed)).error);
}

TEST(MessageTasks, AReactionResultNamesItsRequestAlsoOnFailure) {
    MessageBackend b;
    auto failed = b.result<msg::ReactionToggled, q::MessagesMsg>(
        q::tasks::run_message_call(
            b.call(q::MessageTask::ToggleReaction, {{"messageId", "m-none"}, {"emoji", "👍"}}, "m-none", "👍")));
    EXPECT_EQ(failed.message_id, "m-none");
    EXPECT_EQ(failed.emoji, "👍");
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->kind, q::client::Failure::Kind::Refused);
}

TEST(ConversationTasks, OpenersHandBackTheirValuesOrUnexpectedReplies) {
    MessageBackend b;
    using Task = q::ConversationTask;
    const q::api::BackendObject group_args{{"name", "Crew"}, {"memberUserIds", q::api::BackendArray{"u-bo"}}};
    auto direct = b.result<msg::DirectMessageOpened, q::ConversationsMsg>(
        q::tasks::run_conversation_call(b.call(Task::GetOrCreateDirect, {{"friendUserId", "u-bo"}}, "u-bo", "Bo")));
    ASSERT_TRUE(direct.result);
    EXPECT_EQ(direct.result->title, "Bo");
    EXPECT_EQ(direct.result->user_id, "u-bo");

    auto group = b.result<msg::GroupCreated, q::ConversationsMsg>(
        q::tasks::run_conversation_call(b.call(Task::CreateGroup, group_args, {}, "Crew")));
    ASSERT_TRUE(group.result);
    EXPECT_EQ(group.result->name, "Crew");

    // A reply that names no conversation fails the same way for every opener.
    b.backend.answer("POST", "/conversations/direct", fx::Reply::json({{"something", 1}}));
    b.backend.answer("POST", "/conversations/group", fx::Reply::json({{"something", 1}}));
    b.backend.answer("POST", "/conversations/support", fx::Reply::json({{"something", 1}}));
    constexpr auto unread = q::client::Failure::Kind::BadReply;
    auto direct_error = b.result<msg::DirectMessageOpened, q::ConversationsMsg>(
        q::tasks::run_conversation_call(b.call(Task::GetOrCreateDirect, {{"friendUserId", "u-bo"}}, "u-bo", "Bo")));
    auto group_error = b.result<msg::GroupCreated, q::ConversationsMsg>(
        q::tasks::run_conversation_call(b.call(Task::CreateGroup, group_args, {}, "Crew")));
    auto support_error = b.result<msg::SupportDmOpened, q::ConversationsMsg>(
        q::tasks::run_conversation_call(b.call(Task::OpenSupportDm, {{"peerUserId", "u-staff"}}, "u-staff")));
    ASSERT_FALSE(direct_error.result);
    EXPECT_EQ(direct_error.result.error().kind, unread);
    ASSERT_FALSE(group_error.result);
    EXPECT_EQ(group_error.result.error().kind, unread);
    ASSERT_FALSE(support_error.result);
    EXPECT_EQ(support_error.result.error().kind, unread);
}

// The conversation dispatcher answers the search itself with "Search not available yet", before
// any request: no hits and no error, for the query that was asked.
TEST(MessageTasks, SearchAnswersItsQuery) {
    MessageBackend b;
    auto done = b.result<msg::MessageSearchResult, q::LinksMsg>(
        q::tasks::run_message_call(b.call(q::MessageTask::SearchMessages, {{"query", " hi "}}, {}, " hi ")));
    EXPECT_EQ(done.query, " hi ");
    ASSERT_TRUE(done.result);
    EXPECT_TRUE(done.result->empty());
}
