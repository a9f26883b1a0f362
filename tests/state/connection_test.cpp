/*
 * Follows the client from start-up to a backend that answers, and checks what the user reads
 * meanwhile. Tests with a LoopHarness run the real loop and poll its state with wait_for; the
 * others pass messages straight to reduce and inspect the changed AppState and the returned
 * Effect, which they do not run. ServerConnected hands the state its client, while ServerAnswered
 * carries the outcome of asking the backend, so having a client does not yet mean being connected.
 * Wording is checked through server_text and auth_text, which derive it from the state.
 */
#include "net/client/client.hpp"
#include "rt/subscriptions/connection_watch.hpp"
#include "state/rules/auth_form.hpp"
#include "state/update/reduce.hpp"

#include "loop_harness.hpp"

#include <gtest/gtest.h>

#include "state/status_lines.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
using quorvane::testing::LoopHarness;

TEST(Connection, TheLoopConnectsToTheBackendAtStart) {
    LoopHarness h;
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));
    // The client can be present before the backend has answered, so the status needs a wait of its
    // own.
    EXPECT_TRUE(h.wait_for([&](const q::AppState& s) {
        return quorvane::status::server_text(s) == "Connected to server" && s.connection.client->base_url == h.backend().base_url();
    }));
}

TEST(Connection, TrailingSlashesLeaveTheBaseUrl) {
    LoopHarness::Options o;
    o.api_url = "http://127.0.0.1:9//";
    LoopHarness h(o);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.connection.client && s.connection.client->base_url == "http://127.0.0.1:9";
    }));
}

TEST(DeepLink, ALinkBeforeTheClientWaitsForServerConnected) {
    q::AppState s;
    EXPECT_TRUE(q::update::reduce(s, q::LinksMsg{msg::OpenLink{"ozmira://join/first"}}).is_none());
    // One link is kept at a time: the second replaces "join/first", so only "join/abc" is replayed
    // once a client arrives.
    q::update::reduce(s, q::LinksMsg{msg::OpenLink{"ozmira://join/abc"}});
    EXPECT_EQ(s.links.pending_link, "ozmira://join/abc");

    auto handle = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    q::Effect e = q::update::reduce(s, q::ConnectionMsg{msg::ServerConnected{handle}});
    EXPECT_EQ(s.connection.client, handle);
    EXPECT_FALSE(s.links.pending_link);
    // Beside the question to the backend, the link goes on as if it came anew.
    const auto emitted = [](const q::Effect& effect) -> const q::StateMsg* {
        // Expects a batch, since the backend question and the replayed link leave together. The
        // returned pointer reaches into the effect, so callers keep the effect in a named variable
        // while they use it.
        const auto* batch = std::get_if<std::vector<q::Effect>>(&effect.kind);
        if (!batch) return nullptr;
        for (const auto& part : *batch)
            if (const auto* emit = part.job() ? std::get_if<q::job::Emit>(part.job()) : nullptr) return &*emit->msg;
        return nullptr;
    };
    const auto* link = emitted(e);
    ASSERT_TRUE(link);
    EXPECT_EQ(std::get<msg::OpenLink>(std::get<q::LinksMsg>(*link)).link, "ozmira://join/abc");

    // With the client up, nothing is kept back any more.
    q::update::reduce(s, q::LinksMsg{msg::OpenLink{"ozmira://join/later"}});
    EXPECT_FALSE(s.links.pending_link);
    const q::Effect again = q::update::reduce(s, q::ConnectionMsg{msg::ServerConnected{handle}});
    EXPECT_FALSE(emitted(again));
    ASSERT_TRUE(again.job());
    // The helper above looks only inside batches, so a lone Emit would slip past it; this check
    // rules that out.
    EXPECT_FALSE(std::holds_alternative<q::job::Emit>(*again.job()));
}

// The client alone has reached nothing: the sign-in view says "Connected to server" only once
// the backend answers, names the address it cannot reach meanwhile (with Retry), and follows a
// backend that comes up later by itself.
TEST(Connection, ConnectedOnlyOnceTheBackendAnswers) {
    // Declared before the harness, so it is destroyed after the loop that talks to it. It goes
    // away before the loop starts, which makes the first question fail.
    q::fixtures::LoopbackBackend later;
    later.go_away();
    LoopHarness::Options o;
    o.api_url = later.base_url();
    // Short steps keep the test quick: the wait doubles from 50 ms to 100, then stays at 200.
    o.restore_backoff = q::subscriptions::RestoreBackoff{std::chrono::milliseconds(50), std::chrono::milliseconds(200)};
    LoopHarness h(o);
    const std::string line = "Cannot reach the server at " + later.base_url() +
                             " \u2014 check that it is running and try again";
    // Both texts are tested in one predicate, so they must hold in the same state and not merely
    // one after the other.
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        return quorvane::status::server_text(s) == "Cannot reach the server" && quorvane::status::auth_text(s) == line;
    }));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return q::auth_form::offers_retry(true, s.connection.reach == q::ConnectionState::Reach::Unreachable,
                                          s.auth.auth_error);
    }));

    later.come_back();
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return quorvane::status::server_text(s) == "Connected to server" && !quorvane::status::auth_text(s);
    }));
}

// A copy on the built-in address says where the address is set.
TEST(Connection, TheBuiltInAddressSaysWhereTheAddressIsSet) {
    q::StartFiles files;
    // The hint takes the place of the usual advice to check that the server is running.
    files.address_hint = "Set API_URL in /x/.env";
    auto [s, first] = q::AppState::create("http://127.0.0.1:9", std::move(files));
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:9");
    q::client::Failure refused{q::client::Failure::Kind::Network, "request failed: connection failed: Connection refused"};
    // Set separately from the kind and text, because the sign-in line is chosen by cause.
    refused.cause = q::client::Failure::Cause::Unreached;
    q::update::reduce(s, q::ConnectionMsg{msg::ServerAnswered{refused}});
    EXPECT_EQ(quorvane::status::auth_text(s), "Cannot reach the server at http://127.0.0.1:9. Set API_URL in /x/.env");
    EXPECT_EQ(quorvane::status::server_text(s), "Cannot reach the server");
}

// A server whose certificate does not verify is said as such by the failure's cause; words that
// name a certificate in a failure of another cause say nothing of it.
TEST(Connection, TheServerLinkTellsAnUntrustedCertificateByItsCause) {
    using Failure = q::client::Failure;
    // Text and cause disagree in both rows: the one mentioning certificate verification is
    // Unreached, the untrusted one mentions only a handshake. Matching on words would fail both.
    struct Case {
        const char* what;
        std::string text;
        Failure::Cause cause;
        std::string line;
    } cases[] = {
        {"untrusted", "request failed: TLS connection failed: handshake failure", Failure::Cause::UntrustedCertificate,
         "The server's certificate is not trusted \u2014 check the server address and your network"},
        {"unreached", "request failed: TLS connection failed: certificate verify failed (SSL routines)",
         Failure::Cause::Unreached,
         "Cannot reach the server at http://127.0.0.1:9 \u2014 check that it is running and try again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto [s, first] = q::AppState::create("http://127.0.0.1:9", q::StartFiles{});
        s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:9");
        Failure failure{Failure::Kind::Network, c.text};
        failure.cause = c.cause;
        q::update::reduce(s, q::ConnectionMsg{msg::ServerAnswered{failure}});
        EXPECT_EQ(quorvane::status::auth_text(s), c.line);
        EXPECT_EQ(quorvane::status::server_text(s), "Cannot reach the server");
    }
}

TEST(IgnoredMessages, ChangeNothingAndStartNothing) {
    q::AppState s;
    // A toast is already showing, so a message that cleared it would be caught as well as one that
    // replaced it.
    s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "kept"));
    const q::StateMsg ignored[] = {q::ConnectionMsg{msg::PublicKeyPublished{}}, q::WindowMsg{msg::HeartbeatDone{}}};
    for (const auto& m : ignored) {
        EXPECT_TRUE(q::update::reduce(s, m).is_none());
        EXPECT_EQ(q::testing::shown_toast(s), "kept");
        EXPECT_EQ(s.window.window_request, q::WindowNone);
    }
}
