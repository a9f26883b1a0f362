#pragma once
// A backend harness with the social routes: a signed-in user "me", calls through the router, and
// helpers to read what was sent.
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "net/backend_harness.hpp"
#include "net/dispatch/frame.hpp"
#include "routes_social.hpp"

namespace quorvane::testing {

//! One call: every request it sends, the body of the last one, and its answer where it is small.
struct RequestCase {
    std::string name;
    api::BackendObject args;
    std::vector<std::string> sent;
    api::RestValue body;  // of the last request; null: not checked
    std::optional<client::Outcome> outcome;
};

inline void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

std::string describe(const client::Outcome& o);

class SocialHarness : public BackendHarness {
protected:
    SocialHarness() {
        fixtures::add_social_routes(backend, state);
        seed([](fixtures::SocialState& s) { s.add_user("me", "me", "tok-me"); });
        client::set_session_token(*api, "tok-me");
    }

    void seed(const std::function<void(fixtures::SocialState&)>& f) {
        backend.with_data([&](fixtures::BackendData&) { f(*state); });
    }
    void presence(const std::string& id, api::RestValue record) {
        backend.with_data([&](fixtures::BackendData& d) { d.presence[id] = std::move(record); });
    }

    client::Outcome call(std::string name, api::BackendObject args = {}) {
        return run(client::call_backend(client::BackendCall{std::move(name), std::move(args), api}));
    }

    //! "METHOD target" of every request sent so far.
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& r : backend.requests()) out.push_back(r.method + " " + r.target);
        return out;
    }
    //! The JSON body of the last request; null when it had none.
    api::RestValue last_body() const {
        auto log = backend.requests();
        if (log.empty() || log.back().body.empty()) return nullptr;
        return api::RestValue::parse(log.back().body);
    }

    void check_request_case(const RequestCase& c) {
        auto outcome = call(c.name, c.args);
        EXPECT_EQ(sent(), c.sent);
        if (!c.body.is_null()) {
            EXPECT_EQ(last_body(), c.body);
        }
        if (c.outcome) {
            EXPECT_EQ(outcome, *c.outcome) << describe(outcome);
        }
    }

    std::shared_ptr<fixtures::SocialState> state = std::make_shared<fixtures::SocialState>();
};

//! What a failed request of `status` with the server message `message` must end a call with,
//! read from the mapping's definition (Cleaned: 4xx to the message; Passed: the text unchanged;
//! NotFound*: 404 to Null).
inline client::Outcome expected_failure(dispatch::OnFailure mapping, unsigned status, const std::string& message) {
    using FailureMapping = dispatch::OnFailure;
    const std::string text = std::to_string(status) + ": " + message;
    const bool client_error = status >= 400 && status < 500;
    const bool not_found_null =
        mapping == FailureMapping::NotFoundNull || mapping == FailureMapping::NotFoundNullPassed;
    if (status == 404 && not_found_null) return api::BackendReply::ok(nullptr);
    const bool cleans = mapping == FailureMapping::Cleaned || mapping == FailureMapping::NotFoundNull ||
                        mapping == FailureMapping::ConflictGoesOn;
    if (cleans && client_error) return api::BackendReply::error_message(message);
    return std::unexpected(text);
}

inline std::string describe(const client::Outcome& o) {
    if (!o) return "error text: " + o.error();
    if (o->kind == api::BackendReply::Kind::ErrorMessage) return "error message: " + o->message;
    return "value: " + api::debug_string(o->value);
}

}  // namespace quorvane::testing
