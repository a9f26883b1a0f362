#pragma once
// The dispatcher harness with the social routes and a signed-in user "me".
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "net/dispatch/harness.hpp"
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

class SocialHarness : public DispatcherHarness {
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

}  // namespace quorvane::testing
