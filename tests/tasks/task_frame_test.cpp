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
    EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "conversationId", "sessionToken"}));
    EXPECT_EQ(args.at("conversationId"), BackendValue("c2"));
    EXPECT_EQ(args.at("sessionToken"), BackendValue("tok"));
}

TEST(TaskFrame, ResultTextsByOutcome) {
    using Outcome = q::client::Outcome;
    struct Case {
        Outcome outcome;
        tasks::Cleaning cleaning;
        std::optional<std::string> error;
    } cases[] = {
        {BackendReply::ok(BackendValue(true)), tasks::Cleaning::AsIs, std::nullopt},
        {BackendReply::ok(BackendValue()), tasks::Cleaning::Cleaned, std::nullopt},
        {BackendReply::error_message("Uncaught Error: nope"), tasks::Cleaning::Cleaned, "Uncaught Error: nope"},
        {BackendReply::error_data(BackendValue()), tasks::Cleaning::AsIs, "Null"},
        {std::unexpected(q::client::Failure{q::client::Failure::Kind::Network, ""}), tasks::Cleaning::Cleaned,
         "Something went wrong"},
        {std::unexpected(q::client::Failure{q::client::Failure::Kind::Network, ""}), tasks::Cleaning::AsIs, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(tasks::outcome_error(c.outcome, c.cleaning), c.error);

    EXPECT_EQ(tasks::outcome_text(BackendReply::ok(BackendValue("hello")), tasks::Cleaning::AsIs), "hello");
    EXPECT_EQ(tasks::outcome_text(BackendReply::ok(BackendValue(true)), tasks::Cleaning::AsIs),
              std::unexpected(std::string("Unexpected server response")));
}

// A failure of the network reads as its cause's line, cleaned or not, whatever its words say;
// one that never went out says why in its own words.
TEST(TaskFrame, AFailureOfTheNetworkReadsByItsCause) {
    using Failure = q::client::Failure;
    const std::string network = "Network error \u2014 check your connection and try again";
    const std::string untrusted = "The server's certificate is not trusted \u2014 check the server address and your network";
    const auto failure = [](Failure::Kind kind, std::string text, Failure::Cause cause) {
        Failure f{kind, std::move(text)};
        f.cause = cause;
        return f;
    };
    struct Case {
        const char* what;
        Failure failure;
        std::string cleaned, as_is;
    } cases[] = {
        {"unreached", failure(Failure::Kind::Network, "request failed: connect: Connection refused", Failure::Cause::Unreached),
         network, network},
        {"answer lost", failure(Failure::Kind::Network, "read failed: end of stream", Failure::Cause::AnswerLost), network,
         network},
        {"untrusted", failure(Failure::Kind::Network, "request failed: TLS connection failed: x", Failure::Cause::UntrustedCertificate),
         untrusted, untrusted},
        {"not sent", failure(Failure::Kind::Network, "request failed: unsupported URL scheme: ftp", Failure::Cause::NotSent),
         "request failed: unsupported URL scheme: ftp", "request failed: unsupported URL scheme: ftp"},
        // Its own words, even where they name the connection.
        {"not sent for the TLS setup",
         failure(Failure::Kind::Network, "request failed: TLS connection failed: cannot set the server name", Failure::Cause::NotSent),
         "request failed: TLS connection failed: cannot set the server name",
         "request failed: TLS connection failed: cannot set the server name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const q::client::Outcome outcome = std::unexpected(c.failure);
        EXPECT_EQ(tasks::outcome_error(outcome, tasks::Cleaning::Cleaned), c.cleaned);
        EXPECT_EQ(tasks::outcome_error(outcome, tasks::Cleaning::AsIs), c.as_is);
        EXPECT_EQ(tasks::outcome_text(outcome, tasks::Cleaning::Cleaned), std::unexpected(c.cleaned));
    }
}

TEST(TaskFrame, CallsGoThroughTheRouterOverRealHttp) {
    q::fixtures::LoopbackBackend backend;
    q::runtime::Runtime rt(2);
    auto client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());
    const auto unmapped = run_task(rt, tasks::query(client, "nomodule", {}));
    ASSERT_FALSE(unmapped);
    EXPECT_EQ(unmapped.error().kind, q::client::Failure::Kind::Local);
    EXPECT_EQ(unmapped.error().text, "unmapped path nomodule");

    backend.clear_requests();
    const auto reply = run_task(rt, tasks::mutation(client, "conversations:markRead",
                                                 [] {
                                                     auto a = tasks::session_args("tok");
                                                     a["conversationId"] = BackendValue("c1");
                                                     return a;
                                                 }()));
    EXPECT_FALSE(backend.requests().empty());
    (void)reply;
}

TEST(ConnectTask, MakesTheClientOnTheRuntime) {
    q::runtime::Runtime rt(1);
    auto msg = run_task(rt, tasks::run_job(q::ConnectionJob{q::job::Connect{"https://backend.example//"}}));
    const auto& connected = std::get<q::msg::ServerConnected>(std::get<q::ConnectionMsg>(msg));
    ASSERT_TRUE(connected.client);
    EXPECT_EQ(connected.client->base_url, "https://backend.example");
}
