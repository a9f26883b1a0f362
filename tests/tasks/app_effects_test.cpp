/*
 * Drives the image fetch, the origin comparison and the conversation calls, mostly over real HTTP
 * to a loopback backend. A networked test builds an EffectsBackend, sets canned replies by method
 * and path pattern, runs one task to its end with run_task, and then looks at both the task's
 * result and the requests the backend recorded. Replies must be set before the task runs, and the
 * request record is shared by the whole test, so checks on the last request belong right after the
 * call they concern. The conversation calls return a message variant, which the tests unwrap layer
 * by layer.
 */
#include "tasks/app_effects.hpp"
#include "tasks/conversation_tasks.hpp"

#include "loopback_backend.hpp"
#include "runtime/runtime.hpp"
#include "tasks/run_task.hpp"

#include <gtest/gtest.h>

namespace q = quorvane;
namespace effects = quorvane::effects;
using q::fixtures::LoopbackBackend;
using q::fixtures::Reply;

using quorvane::testing::run_task;

namespace {

std::string bytes_text(const effects::Bytes& b) { return std::string(b.begin(), b.end()); }

// The order of the members matters: client is built from rt and backend, so both must stand above
// it. Destruction runs the other way, letting go of this handle to the client before the runtime
// and the backend.
struct EffectsBackend {
    LoopbackBackend backend;
    q::runtime::Runtime rt{2};
    q::client::ApiHandle client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());

    // Looks at the newest request alone and gives nullopt when nothing was recorded. Fetches here
    // run one after another, so the newest request belongs to the fetch just made.
    std::optional<std::string> header_of_last(std::string_view name) {
        const auto requests = backend.requests();
        return requests.empty() ? std::nullopt : requests.back().header(name);
    }
};

}  // namespace

TEST(FetchImage, StatusTextsTokenOnlyToTheBackendAndDecryption) {
    EffectsBackend b;
    b.backend.answer("GET", "/img/{}", Reply::text(200, "PNGDATA", "image/png"));
    b.backend.answer("GET", "/missing/{}", Reply::text(404, "no"));
    b.backend.answer("GET", "/odd/{}", Reply::text(555, "no"));
    const std::string base = b.backend.base_url();
    // Reaches the same port under another host name: the request still arrives and can be
    // inspected, yet its origin is not that of base.
    const std::string other_host = "http://localhost:" + std::to_string(b.backend.port());

    // Token and base stay the same for each fetch, so the URL alone decides whether the token goes
    // out. With no decrypt function given, the body comes back as received.
    auto fetch = [&](std::string url, effects::Decrypt decrypt = {}) {
        return run_task(b.rt, effects::fetch_image({url, "tok", base, std::move(decrypt)}));
    };

    auto ok = fetch(base + "/img/a");
    ASSERT_TRUE(ok.result);
    EXPECT_EQ(bytes_text(*ok.result), "PNGDATA");
    EXPECT_EQ(ok.url, base + "/img/a");
    EXPECT_EQ(b.header_of_last("authorization"), "Bearer tok");

    fetch(other_host + "/img/a");
    // Had this request not arrived, the last one recorded would still be the first fetch with
    // "Bearer tok", so nullopt also shows that the second fetch reached the backend.
    EXPECT_EQ(b.header_of_last("authorization"), std::nullopt);

    // A refusal carries its status; its text is for the log.
    using Kind = q::client::Failure::Kind;
    auto missing = fetch(base + "/missing/a");
    ASSERT_FALSE(missing.result);
    EXPECT_EQ(missing.result.error().kind, Kind::Refused);
    EXPECT_EQ(missing.result.error().status, 404u);
    // The text is made from the status, its reason phrase and the URL; the reply's body "no" does
    // not appear in it. A code without a standard phrase, 555 below, gets a placeholder instead.
    EXPECT_EQ(missing.result.error().text, "HTTP 404 Not Found for " + base + "/missing/a");
    EXPECT_EQ(fetch(base + "/odd/a").result.error().text, "HTTP 555 <unknown status code> for " + base + "/odd/a");

    // The HTTP exchange succeeds here, so an empty optional from the decrypt function has to turn
    // into a BadReply and not into a refusal.
    auto undecryptable = fetch(base + "/img/a", [](const effects::Bytes&) { return std::optional<effects::Bytes>(); });
    ASSERT_FALSE(undecryptable.result);
    EXPECT_EQ(undecryptable.result.error(), (q::client::Failure{Kind::BadReply, "Failed to decrypt attachment"}));
    // Reversing the bytes makes the function's effect visible: "PNGDATA" goes in and "ATADGNP"
    // must come out, so the result is the function's output and not the body.
    auto decrypted = fetch(base + "/img/a", [](const effects::Bytes& in) {
        return std::optional<effects::Bytes>(effects::Bytes(in.rbegin(), in.rend()));
    });
    ASSERT_TRUE(decrypted.result);
    EXPECT_EQ(bytes_text(*decrypted.result), "ATADGNP");

    // A host nobody answers on is the network's failure.
    auto refused = fetch("http://127.0.0.1:1/img");
    ASSERT_FALSE(refused.result);
    EXPECT_EQ(refused.result.error().kind, Kind::Network);
    EXPECT_EQ(refused.result.error().cause, q::client::Failure::Cause::Unreached);
}

TEST(FetchImage, SameOriginComparesSchemeHostAndPort) {
    struct Case {
        const char* url;
        bool same;
    } cases[] = {
        {"https://api.example/files/a", true},     {"HTTPS://API.EXAMPLE:443/x", true},
        {"http://api.example/files/a", false},     {"https://api.example:8443/x", false},
        {"https://evil.example/files/a", false},   {"https://api.example.evil/x", false},
        {"not a url", false},
    };
    for (const auto& c : cases) EXPECT_EQ(effects::same_origin(c.url, "https://api.example"), c.same) << c.url;

    // An address-literal backend: a longer host that starts with its digits is another host.
    EXPECT_TRUE(effects::same_origin("http://127.0.0.1/files/a", "http://127.0.0.1"));
    EXPECT_FALSE(effects::same_origin("http://127.0.0.1.evil.example/a.png", "http://127.0.0.1"));
}

TEST(BackendEffects, CallTheirFunctionsAndReportAsTheirMessagesNeed) {
    EffectsBackend b;
    using Task = q::ConversationTask;
    // Builds the call as the session would and lays the test's arguments over it; insert_or_assign
    // lets the test's value win where a key is already there. The task it returns runs once
    // run_task takes it.
    auto call = [&](Task task, q::api::BackendObject args, std::string target_id = {}) {
        auto c = q::job::session_call(task, b.client, "tok");
        for (auto& [key, v] : args) c.args.insert_or_assign(key, std::move(v));
        c.target_id = std::move(target_id);
        return q::tasks::run_conversation_call(std::move(c));
    };

    b.backend.clear_requests();
    // The first call has ended before the second starts, which fixes the order of the recorded
    // requests: index 0 is the read mark, index 1 the typing notice.
    const auto read = run_task(b.rt, call(Task::MarkRead, {{"conversationId", "c1"}}));
    const auto typing = run_task(b.rt, call(Task::SetTyping, {{"conversationId", "c1"}, {"typing", true}}));
    const auto requests = b.backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/conversations/c1/read");
    EXPECT_EQ(requests[1].target, "/conversations/c1/typing");
    // std::get throws when the outer variant holds another kind of message, so this line checks
    // both layers: the group the message belongs to and the message itself.
    EXPECT_TRUE(std::holds_alternative<q::msg::MarkReadDone>(std::get<q::ConversationsMsg>(read)));
    EXPECT_TRUE(std::holds_alternative<q::msg::TypingSent>(std::get<q::MessagesMsg>(typing)));

    // A refused typing call still ends normally: its message carries nothing.
    b.backend.answer("POST", "/conversations/{}/typing", Reply::text(500, "down"));
    const auto refused = run_task(b.rt, call(Task::SetTyping, {{"conversationId", "c1"}, {"typing", false}}));
    EXPECT_TRUE(std::holds_alternative<q::msg::TypingSent>(std::get<q::MessagesMsg>(refused)));

    // The conversation store is answered locally: both switches on.
    const auto store = run_task(b.rt, call(Task::LoadConversationStore, {{"conversationId", "c1"}}));
    // A reference into store, so store has to stay a named local for as long as flags is read.
    const auto& flags = std::get<q::msg::ConversationStoreLoaded>(std::get<q::ConversationsMsg>(store));
    EXPECT_TRUE(flags.store);
    EXPECT_TRUE(flags.conversation_allows_storage);

    // The invite's peer comes back unchanged, with the error when refused.
    b.backend.answer("POST", "/conversations/{}/peer-invites", Reply::text(500, "refused"));
    // The peer's id travels in target_id, apart from the arguments, and is expected back as
    // peer_user_id even though the request fails.
    const auto invite = run_task(b.rt, call(Task::PublishInvite,
                                       {{"conversationId", "c1"}, {"invitePayload", "payload"}, {"expiresAt", 1.7e12}},
                                       "peer-7"));
    const auto& published = std::get<q::msg::InvitePublished>(std::get<q::PeerMsg>(invite));
    EXPECT_EQ(published.peer_user_id, "peer-7");
    EXPECT_FALSE(published.result);
}

// The invite's publication hands the link the backend call's failure itself, whose kind the line
// says; its text stays for the log. A backend out of reach is the server link's trouble.
TEST(BackendEffects, APublicationThatFailedCarriesTheCallsFailure) {
    EffectsBackend b;
    using Kind = q::client::Failure::Kind;
    using LinkFailure = q::peer::LinkFailure;
    const auto unreachable = std::make_shared<q::client::ApiClient>(b.rt.executor(), "http://127.0.0.1:1");
    // One row for each way to fail. Without a reply no answer is set, and status 0 means that no
    // HTTP status came back. A plain text body "down" with 500 gives the detail "500: down", while
    // a JSON error gives its own words as both message and detail. A detail ending in "…" is
    // compared as a prefix.
    const struct Case {
        const char* what;
        std::optional<Reply> reply;
        q::client::ApiHandle client;
        LinkFailure failure;
        Kind kind;
        unsigned status;
        std::string message;
        std::string detail;
    } cases[] = {
        {"a server failure", Reply::text(500, "down"), b.client, LinkFailure::Refused, Kind::Refused, 500, "down",
         "500: down"},
        {"a refusal", Reply::json({{"error", "Invite taken"}}, 409), b.client, LinkFailure::Refused, Kind::Refused, 409,
         "Invite taken", "Invite taken"},
        {"no server", std::nullopt, unreachable, LinkFailure::ServerUnreachable, Kind::Network, 0, "", "request failed: …"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers outlive a row, so the one from the row before has to go first.
        b.backend.clear_answers();
        if (c.reply) b.backend.answer("POST", "/conversations/{}/peer-invites", *c.reply);
        auto call = q::job::session_call(q::ConversationTask::PublishInvite, c.client, "tok");
        for (auto& [key, v] : q::api::BackendObject{{"conversationId", "c1"}, {"invitePayload", "payload"}, {"expiresAt", 1.7e12}})
            call.args.insert_or_assign(key, v);
        call.target_id = "peer-7";
        const auto msg = run_task(b.rt, q::tasks::run_conversation_call(std::move(call)));
        const auto& published = std::get<q::msg::InvitePublished>(std::get<q::PeerMsg>(msg));
        // Reading error() from an expected that holds a value is undefined, so the test must stop
        // here if the publication succeeded.
        ASSERT_FALSE(published.result);
        const auto& fault = published.result.error();
        EXPECT_EQ(fault.failure, c.failure);
        ASSERT_TRUE(fault.backend);
        EXPECT_EQ(fault.backend->kind, c.kind);
        EXPECT_EQ(fault.backend->status, c.status);
        EXPECT_EQ(fault.backend->message, c.message);
        EXPECT_EQ(fault.detail, fault.backend->text);
        // The ellipsis is cut off by its length in bytes, three in UTF-8, which leaves "request
        // failed: " as the required start. What follows comes from the system's network error and
        // may vary.
        if (c.detail.ends_with("…"))
            EXPECT_TRUE(fault.detail.starts_with(c.detail.substr(0, c.detail.size() - std::string("…").size()))) << fault.detail;
        else
            EXPECT_EQ(fault.detail, c.detail);
    }
}
