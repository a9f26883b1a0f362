#pragma once
// The one harness of the dispatcher tests: the loopback backend (route groups as each test adds
// them) and a client, calls through the router, what was sent, sign-in into the backend's world,
// and the outcomes a test expects, with one oracle of how each failure mapping ends a call.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "net/dispatch/frame.hpp"
#include "util/text.hpp"

namespace quorvane::testing {

inline client::Outcome message(std::string text) { return api::BackendReply::error_message(std::move(text)); }
//! Filled in place (g++ 12 rule 3, docs/toolchain.md).
inline client::Outcome value(api::BackendValue v = {}) {
    client::Outcome out{std::in_place};
    out->value = std::move(v);
    return out;
}

//! The recorded body as JSON (null when there was none).
inline api::RestValue body_of(const fixtures::RecordedRequest& r) {
    return r.body.empty() ? api::RestValue(nullptr) : api::RestValue::parse(r.body);
}

inline std::string describe(const client::Outcome& o) {
    if (!o) return "error text: " + o.error().text;
    if (o->kind == api::BackendReply::Kind::ErrorMessage) return "error message: " + o->message;
    return "value: " + api::debug_string(o->value);
}

//! What a request refused with `status` and the server's `server_message` ends a call with under
//! `mapping`, written from the mappings' definitions. The mappings that let the function go on
//! (Absorbed; ConflictGoesOn on 409; NotFoundTriesNext on 404) depend on the function: none.
inline std::optional<client::Outcome> expected_failure(dispatch::OnFailure mapping, unsigned status,
                                                       const std::string& server_message) {
    using dispatch::OnFailure;
    const std::string text = std::to_string(status) + ": " + server_message;
    const bool refused = status >= 400 && status <= 499;
    const std::string trimmed(text::trim(server_message));
    const client::Outcome passed = refused_with(status, server_message);
    const client::Outcome cleaned = refused ? message(trimmed.empty() ? "Request failed" : trimmed) : passed;
    switch (mapping) {
        case OnFailure::Cleaned: return cleaned;
        case OnFailure::NoRequest:
        case OnFailure::Passed: return passed;
        case OnFailure::NotFoundNull: return status == 404 ? value() : cleaned;
        case OnFailure::NotFoundNullPassed: return status == 404 ? value() : passed;
        case OnFailure::ConflictGoesOn:
            if (status == 409) return std::nullopt;
            return cleaned;
        case OnFailure::NotFoundTriesNext:
            if (status == 404) return std::nullopt;
            return cleaned;
        case OnFailure::Absorbed: return std::nullopt;
        case OnFailure::AnswerNull: return value();
        case OnFailure::AnswerEmptyList: return value(api::BackendArray{});
        case OnFailure::TextAsMessage: return message(text);
    }
    return std::nullopt;
}

//! The first request of a function: how to reach it, and its role in the function's row.
struct FirstRequest {
    const char* method;
    const char* pattern;
    api::BackendObject args;
    dispatch::Role role = dispatch::Role::Main;
};

class DispatcherHarness : public BackendHarness {
protected:
    //! One backend call through the router.
    client::Outcome call(std::string name, api::BackendObject args = {}) {
        return run(client::call_backend(client::BackendCall{std::move(name), std::move(args), api}));
    }

    //! Makes `user_id` a user of the backend's world with a session under `token` (when it has
    //! none yet), and signs the client in with that token.
    void sign_in_as(const std::string& user_id, const std::string& token) {
        backend.with_data([&](fixtures::BackendData& data) {
            if (!data.world.users.contains(user_id)) data.world.add_user(user_id, user_id);
            for (const auto& s : data.world.sessions)
                if (s.token == token) return;
            data.world.add_session(user_id, token);
        });
        client::set_session_token(*api, token);
    }

    //! "METHOD target" of every request sent since the log was last cleared.
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& r : backend.requests()) out.push_back(r.method + " " + r.target);
        return out;
    }

    //! The one request sent since the log was last cleared.
    fixtures::RecordedRequest only_request() {
        auto log = backend.requests();
        EXPECT_EQ(log.size(), 1u);
        return log.empty() ? fixtures::RecordedRequest{} : log.back();
    }

    //! Each refusal (status, server message) of the first request ends the call as the row's
    //! mapping for that request's role says, and nothing follows it.
    void check_first_request_refusals(const std::string& name, const dispatch::Row& row, const FirstRequest& first,
                                      const std::vector<std::pair<unsigned, std::string>>& refusals) {
        for (const auto& [status, server_message] : refusals) {
            backend.clear_requests();
            backend.answer(first.method, first.pattern,
                           fixtures::Reply::json({{"error", server_message}}, status));
            const auto outcome = call(name, first.args);
            const auto expected = expected_failure(first.role == dispatch::Role::Main ? row.main : row.lookup,
                                                   status, server_message);
            ASSERT_TRUE(expected) << name << ": the first request's mapping lets the function go on";
            EXPECT_EQ(outcome, *expected) << name << " " << status << ": " << describe(outcome);
            EXPECT_EQ(backend.requests().size(), 1u) << name << ": nothing follows a failed first request";
        }
        backend.clear_answers();
    }

    //! The JSON body of the last request; null when it had none.
    api::RestValue last_body() const {
        auto log = backend.requests();
        return log.empty() ? api::RestValue(nullptr) : body_of(log.back());
    }
};

}  // namespace quorvane::testing
