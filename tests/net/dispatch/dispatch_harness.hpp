#pragma once
// Dispatcher tests over real HTTP: the loopback backend with the account, conversation and message
// routes, calls through the router, and the checks that a function table's failure mappings are
// what each function really does.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/dispatch/frame.hpp"
#include "net/dispatch/harness.hpp"
#include "routes_conv.hpp"

namespace quorvane::testing {

class DispatchHarness : public DispatcherHarness {
protected:
    DispatchHarness() { fixtures::add_conv_routes(backend); }

    //! Registers an account on the backend and signs the client in as it; gives the user id.
    std::string sign_up(const std::string& username) {
        auto session = call("auth:signUp", {{"username", username}, {"password", "pw-" + username}});
        EXPECT_TRUE(session && session->kind == api::BackendReply::Kind::Value) << username;
        const auto& o = *session->value.as_object();
        client::set_session_token(*api, *o.at("token").as_string());
        return *o.at("userId").as_string();
    }

    //! One way to reach a function that sends a request: its arguments, and the method and
    //! route pattern of the request whose failure the table's mapping governs.
    struct FailingCase {
        std::string name;
        api::BackendObject args;
        std::string method;
        std::string pattern;
    };

    //! One call and the single request it must send.
    struct RequestCase {
        std::string name;
        api::BackendObject args;
        std::string method;
        std::string target;
        api::RestValue body;
    };
    void check_requests(const std::vector<RequestCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + " " + c.target);
            backend.clear_requests();
            (void)call(c.name, c.args);
            const auto r = only_request();
            EXPECT_EQ(r.method, c.method);
            EXPECT_EQ(r.target, c.target);
            EXPECT_EQ(r.body.empty() ? api::RestValue(nullptr) : api::RestValue::parse(r.body), c.body);
        }
    }

    //! One call answered without any request.
    struct LocalCase {
        std::string name;
        api::BackendObject args;
        client::Outcome outcome;
    };
    void check_local(const std::vector<LocalCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            backend.clear_requests();
            EXPECT_EQ(call(c.name, c.args), c.outcome);
            EXPECT_TRUE(backend.requests().empty());
        }
    }

    //! Each row of the table: forced refusals (403) and server errors (500) of its request end the
    //! call as its mapping says; a NoRequest row sends nothing. Every row needs a case.
    void check_failure_table(std::span<const dispatch::Row> table, const std::vector<FailingCase>& cases) {
        using dispatch::OnFailure;
        for (const auto& row : table) {
            const std::string name = std::string(row.module) + ":" + std::string(row.function);
            SCOPED_TRACE(name + " " + std::string(dispatch::name_of(row.main)));
            if (row.main == OnFailure::NoRequest) {
                backend.clear_requests();
                (void)call(name);
                EXPECT_TRUE(backend.requests().empty());
                continue;
            }
            const FailingCase* c = nullptr;
            for (const auto& x : cases)
                if (x.name == name) c = &x;
            ASSERT_NE(c, nullptr) << "no failing case for " << name;

            for (unsigned status : {403u, 500u}) {
                backend.clear_answers();
                backend.answer(c->method, c->pattern, fixtures::Reply::json({{"error", " Nope "}}, status));
                const auto expected = expected_failure(row.main, status, " Nope ");
                ASSERT_TRUE(expected) << "a mapping these dispatchers do not use";
                EXPECT_EQ(call(name, c->args), *expected) << status;
            }
            backend.clear_answers();
        }
    }
};

}  // namespace quorvane::testing
