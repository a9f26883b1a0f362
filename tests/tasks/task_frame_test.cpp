/*
 * Checks the common ground that tasks stand on: building arguments, reading an outcome as a value
 * or a failure, sending a call and making the client. The first two tests work on plain values.
 * The last two use a Runtime, where run_task starts the task on the runtime's threads and blocks
 * the test until the result is there.
 */
#include "tasks/task_frame.hpp"
#include "tasks/run_job.hpp"

#include "loopback_backend.hpp"
#include "runtime/runtime.hpp"
#include "tasks/run_task.hpp"

#include <gtest/gtest.h>

#include <future>

namespace q = quorvane;
namespace tasks = quorvane::tasks;
using q::api::BackendReply;
using q::api::BackendValue;

using quorvane::testing::run_task;

TEST(TaskFrame, ArgumentsKeepByteOrderAndTheLastValue) {
    auto args = tasks::session_args("tok");
    args["conversationId"] = BackendValue("c1");
    args["Zeta"] = BackendValue("z");
    args["conversationId"] = BackendValue("c2");
    std::vector<std::string> keys;
    for (const auto& [k, v] : args) keys.push_back(k);
    // Keys are ordered by their bytes, so the capital Z of "Zeta" comes before the small c and s;
    // an order that ignores case would put it last. Four values were set but three keys remain, as
    // the second "conversationId" replaced the first.
    EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "conversationId", "sessionToken"}));
    EXPECT_EQ(args.at("conversationId"), BackendValue("c2"));
    EXPECT_EQ(args.at("sessionToken"), BackendValue("tok"));
}

// A result message carries the outcome's failure as it came, never words: an error reply is the
// refusal it stands for, or the client's own words when no status came with it; a value of
// another type than the task reads is a reply that could not be used.
TEST(TaskFrame, AnOutcomeReadsAsItsFailure) {
    using Outcome = q::client::Outcome;
    using Failure = q::client::Failure;
    using Kind = Failure::Kind;
    // The status is what turns these words into a refusal. The row "the client's words" is made
    // the same way but without one, and reads as Local.
    BackendReply refused = BackendReply::error_message("Not yours");
    refused.refused_status = 403;
    // Each network failure is built from kind and text, and its cause is set afterwards as a
    // separate field. Code that needs to know whether the request went out can read the cause and
    // need not search the words.
    Failure unreached{Kind::Network, "request failed: connect: Connection refused"};
    unreached.cause = Failure::Cause::Unreached;
    Failure lost{Kind::Network, "read failed: end of stream"};
    lost.cause = Failure::Cause::AnswerLost;
    Failure not_sent{Kind::Network, "request failed: TLS connection failed: cannot set the server name"};
    not_sent.cause = Failure::Cause::NotSent;
    // An empty failure means that the outcome holds a usable value, and null counts as one. In the
    // "error data" row the data itself is put into words, so a null value gives the text "Null".
    struct Case {
        const char* what;
        Outcome outcome;
        std::optional<Failure> failure;
    } cases[] = {
        {"a value", BackendReply::ok(BackendValue(true)), std::nullopt},
        {"null", BackendReply::ok(BackendValue()), std::nullopt},
        {"the client's words", BackendReply::error_message("Uncaught Error: nope"), Failure{Kind::Local, "Uncaught Error: nope"}},
        {"error data", BackendReply::error_data(BackendValue()), Failure{Kind::Local, "Null"}},
        {"a refusal", refused, Failure{Kind::Refused, "Not yours", 403, "Not yours"}},
        {"a blank failure", std::unexpected(Failure{Kind::Network, ""}), Failure{Kind::Network, ""}},
        // The network's failures keep their cause, whatever their words.
        {"unreached", std::unexpected(unreached), unreached},
        {"answer lost", std::unexpected(lost), lost},
        {"not sent", std::unexpected(not_sent), not_sent},
    };
    for (const auto& c : cases) EXPECT_EQ(tasks::failure_in(c.outcome), c.failure) << c.what;

    EXPECT_EQ(tasks::text_in(BackendReply::ok(BackendValue("hello"))), "hello");
    // failure_in finds nothing wrong with this reply; it becomes BadReply here because the reader
    // wants a text. object_in treats a text in the same way.
    EXPECT_EQ(tasks::text_in(BackendReply::ok(BackendValue(true))).error().kind, Kind::BadReply);
    EXPECT_EQ(tasks::text_in(std::unexpected(unreached)).error(), unreached);
    EXPECT_EQ(tasks::object_in(BackendReply::ok(q::api::BackendObject{})), q::api::BackendObject{});
    EXPECT_EQ(tasks::object_in(BackendReply::ok(BackendValue("x"))).error().kind, Kind::BadReply);
    EXPECT_EQ(tasks::object_in(refused).error(), (Failure{Kind::Refused, "Not yours", 403, "Not yours"}));
}

TEST(TaskFrame, CallsGoThroughTheRouterOverRealHttp) {
    q::fixtures::LoopbackBackend backend;
    q::runtime::Runtime rt(2);
    auto client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());
    // "nomodule" has no route, so the query ends with a Local failure whose text names the path.
    const auto unmapped = run_task(rt, tasks::query(client, "nomodule", {}));
    ASSERT_FALSE(unmapped);
    EXPECT_EQ(unmapped.error().kind, q::client::Failure::Kind::Local);
    EXPECT_EQ(unmapped.error().text, "unmapped path nomodule");

    // Forgets what came before, so the check for a request after the mutation can be met by the
    // mutation alone.
    backend.clear_requests();
    const auto reply = run_task(rt, tasks::mutation(client, "conversations:markRead",
                                                 [] {
                                                     auto a = tasks::session_args("tok");
                                                     a["conversationId"] = BackendValue("c1");
                                                     return a;
                                                 }()));
    // What counts is that the call reached the backend over HTTP. The reply is not checked.
    EXPECT_FALSE(backend.requests().empty());
    (void)reply;
}

TEST(ConnectTask, MakesTheClientOnTheRuntime) {
    q::runtime::Runtime rt(1);
    // The address goes in with two slashes at its end and the client must hold it with none, so
    // that paths starting with a slash can be appended.
    auto msg = run_task(rt, tasks::run_job(q::ConnectionJob{q::job::Connect{"https://backend.example//"}}));
    const auto& connected = std::get<q::msg::ServerConnected>(std::get<q::ConnectionMsg>(msg));
    ASSERT_TRUE(connected.client);
    EXPECT_EQ(connected.client->base_url, "https://backend.example");
}
