// The sign-in road end to end: the real loop, runtime and tasks against the loopback backend's
// one world of accounts and sessions.
#include "crypto/stores/local_settings.hpp"
#include "routes_conv.hpp"
#include "state/request_lines.hpp"
#include "state/update/reduce.hpp"

#include "loop_harness.hpp"
#include "held_in_area.hpp"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "state/status_lines.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::held_in_area;
using quorvane::testing::LoopHarness;

namespace {

bool signed_in(const q::AppState& s) { return s.connection.session.has_value(); }
bool signed_out(const q::AppState& s) { return !s.connection.session && !s.auth.auth_busy; }

void sign_in(LoopHarness& h, const std::string& username, const std::string& password) {
    h.post(q::ConnectionMsg{msg::SetAuthMode{0}});
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{username}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{password}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
}

bool has_backend_session(LoopHarness& h, const std::string& token) {
    bool found = false;
    h.backend().with_data([&](fx::BackendData& d) {
        for (const auto& s : d.world.sessions) found = found || s.token == token;
    });
    return found;
}

// Waits until the backend has received `method` `target`: no step of the loop marks that.
bool backend_received(LoopHarness& h, const std::string& method, const std::string& target) {
    for (int i = 0; i < 10'000; ++i) {
        for (const auto& r : h.backend().requests())
            if (r.method == method && r.target == target) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Waits until the data folder's saved sign-in is `token` (none: no file): it is written by a job,
// whose result is a step of its own.
bool saved_becomes(LoopHarness& h, std::optional<std::string> token) {
    return h.wait_for([&](const q::AppState&) { return q::crypto::load_session_file(h.data_dir()) == token; });
}

// Alice's account, with a verified address, signed in under "tok-alice" when `token` says so.
LoopHarness::Options alice(bool saved_session) {
    LoopHarness::Options o;
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_conv_routes(b);
        b.with_data([](fx::BackendData& d) {
            d.world.add_user("u-alice", "alice", "tok-alice",
                             {{"email", "alice@example.org"}, {"email_verified", true}});
            d.world.passwords["u-alice"] = "old-pass";
        });
    };
    if (saved_session) o.prepare = [](const auto& dir) { q::crypto::save_session_file(dir, "tok-alice"); };
    return o;
}

}  // namespace

TEST(SignInRoad, SignUpVerifySignOutAndSignInAgain) {
    LoopHarness::Options o;
    o.serve = [](fx::LoopbackBackend& b) { fx::add_conv_routes(b); };
    LoopHarness h(o);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));

    h.post(q::ConnectionMsg{msg::SetAuthMode{1}});
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{"  ann "}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{"secret pw"}});
    h.post(q::ConnectionMsg{msg::AuthInput4Changed{" ann@example.org "}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    ASSERT_TRUE(h.wait_for(signed_in));
    const auto session = h.read([](const q::AppState& s) { return *s.connection.session; });
    EXPECT_EQ(session.username, "ann");
    EXPECT_EQ(session.display_name, "ann");
    EXPECT_FALSE(session.email_verified);
    EXPECT_TRUE(saved_becomes(h, session.token));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return s.verify.verify_code_sent && s.verify.verify_email == "ann@example.org" &&
               q::testing::shown_toast(s) == "Signed in" && q::client::session_token(*s.connection.client) == s.connection.session->token;
    }));

    // The verification view at its code stage: a wrong code, then the right one.
    h.post(q::ConnectionMsg{msg::VerifyInput2Changed{"111111"}});
    h.post(q::ConnectionMsg{msg::SubmitVerificationCode{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::status::verify_text(s) == "Invalid code"; }));
    h.post(q::ConnectionMsg{msg::VerifyInput2Changed{" 654321 "}});
    h.post(q::ConnectionMsg{msg::SubmitVerificationCode{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.connection.session && s.connection.session->email_verified && q::testing::shown_toast(s) == "Email verified";
    }));

    h.post(q::ConnectionMsg{msg::SignOut{}});
    ASSERT_TRUE(h.wait_for(signed_out));
    EXPECT_TRUE(saved_becomes(h, std::nullopt));
    EXPECT_FALSE(has_backend_session(h, session.token));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return !q::client::session_token(*s.connection.client) && s.auth.auth_username.empty() &&
               s.auth.auth_mode == 0 && !q::testing::shown_toast(s) && s.connection.client;
    }));

    sign_in(h, "ann", "secret pw");
    ASSERT_TRUE(h.wait_for(signed_in));
    const auto again = h.read([](const q::AppState& s) { return *s.connection.session; });
    EXPECT_EQ(again.user_id, session.user_id);
    EXPECT_NE(again.token, session.token);
    EXPECT_TRUE(again.email_verified);
    EXPECT_TRUE(saved_becomes(h, again.token));

    // The next start: the same backend world, and this sign-in's saved session.
    fx::World world;
    h.backend().with_data([&](fx::BackendData& d) { world = d.world; });
    LoopHarness::Options next;
    next.serve = [&](fx::LoopbackBackend& b) {
        fx::add_conv_routes(b);
        b.with_data([&](fx::BackendData& d) { d.world = world; });
    };
    next.prepare = [&](const auto& dir) { q::crypto::save_session_file(dir, again.token); };
    LoopHarness restarted(next);
    ASSERT_TRUE(restarted.wait_for(signed_in));
    EXPECT_TRUE(restarted.read([&](const q::AppState& s) {
        return s.connection.session->user_id == again.user_id && s.connection.session->token == again.token &&
               s.connection.session->email_verified && !q::testing::shown_toast(s);
    }));
}

TEST(SignInRoad, TheSavedSessionSignsInAtStartWithoutTheForm) {
    LoopHarness h(alice(true));
    ASSERT_TRUE(h.wait_for(signed_in));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        const auto& session = *s.connection.session;
        return session.user_id == "u-alice" && session.token == "tok-alice" && session.email_verified &&
               !s.connection.saved_session && !q::testing::shown_toast(s) &&
               q::client::session_token(*s.connection.client) == "tok-alice";
    }));
    EXPECT_TRUE(saved_becomes(h, "tok-alice"));
}

// Only a refusal of the session by its status (401, 403) forgets it; a ban says why in its words.
TEST(SignInRoad, ARestoreForgetsTheTokenOnlyWhenTheBackendRefusesIt) {
    struct Case {
        const char* what;
        fx::Reply reply;
        bool refused;
        std::optional<std::string> line{};  // of a refused restore
    };
    const Case cases[] = {
        {"unknown token", fx::Reply::json({{"error", "Unauthorized"}}, 401), true},
        {"forbidden", fx::Reply::json({{"error", "Account banned"}}, 403), true},
        {"banned", fx::Reply::json({{"error", "This account is banned"}}, 403), true, "This account is banned"},
        {"unknown session", fx::Reply::json({{"error", "Invalid session"}}, 400), true},
        {"no such route", fx::Reply::json({{"error", "Not found"}}, 404), false},
        {"server error", fx::Reply::json({{"error", "Internal"}}, 500), false},
        {"server error naming a ban", fx::Reply::json({{"banned", true}}, 500), false},
        {"dropped connection", fx::Reply::with_mode(fx::Reply::Mode::HeadThenClose), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto o = alice(true);
        auto serve = o.serve;
        o.serve = [&](fx::LoopbackBackend& b) {
            serve(b);
            b.answer("GET", "/auth/me", c.reply);
        };
        // The restore's answer, whichever comes first of the client and the saved sign-in.
        std::atomic<bool> answered{false};
        o.on_message = [&answered](const q::StateMsg& m) {
            if (held_in_area<q::ConnectionMsg, msg::CurrentUserLoaded>(m)) answered = true;
        };
        LoopHarness h(o);
        // The restore has ended once it was answered and the client holds no token any more.
        ASSERT_TRUE(h.wait_for([&answered](const q::AppState& s) {
            return answered && s.connection.client && !q::client::session_token(*s.connection.client) &&
                   (s.connection.saved_session || quorvane::status::server_text(s) == "Connected to server");
        }));
        EXPECT_FALSE(h.read(signed_in));
        EXPECT_TRUE(saved_becomes(h, c.refused ? std::nullopt : std::optional<std::string>("tok-alice")));
        if (c.refused) {
            EXPECT_FALSE(h.read([](const q::AppState& s) { return s.connection.saved_session.has_value(); }));
            EXPECT_EQ(h.read([](const q::AppState& s) { return quorvane::status::auth_text(s); }), c.line);
            continue;
        }
        // The failed restore's words may follow its answer by a message or two.
        EXPECT_TRUE(h.wait_for([](const q::AppState& s) {
            return s.connection.saved_session == "tok-alice" &&
                   quorvane::status::server_text(s) == "Could not restore your sign-in \u2014 press Retry" && quorvane::status::auth_text(s);
        }));
        // The backend answers again: Retry restores the kept sign-in.
        h.backend().clear_answers();
        h.post(q::ConnectionMsg{msg::SignInViewAction{}});
        ASSERT_TRUE(h.wait_for(signed_in));
        EXPECT_TRUE(h.read([](const q::AppState& s) {
            return s.connection.session->token == "tok-alice" && !s.connection.saved_session &&
                   quorvane::status::server_text(s) == "Connected to server" && !quorvane::status::auth_text(s);
        }));
    }
}

TEST(SignInRoad, AnUnreachableBackendKeepsTheSavedSession) {
    auto o = alice(true);
    o.api_url = "http://127.0.0.1:9";  // nothing listens there
    LoopHarness h(o);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.saved_session && quorvane::status::auth_text(s); }));
    EXPECT_TRUE(saved_becomes(h, "tok-alice"));
    EXPECT_EQ(h.read([](const q::AppState& s) { return s.connection.saved_session; }), "tok-alice");
}

TEST(SignInRoad, SignOutRemovesTheFileFirstAndReportsAServerThatDidNotEndTheSession) {
    LoopHarness h(alice(true));
    ASSERT_TRUE(h.wait_for(signed_in));

    // The backend takes its time: the file is gone at once, the view stays until it answers.
    h.backend().answer("POST", "/auth/logout", fx::Reply::with_mode(fx::Reply::Mode::HeadThenStall));
    h.post(q::ConnectionMsg{msg::SignOut{}});
    ASSERT_TRUE(saved_becomes(h, std::nullopt));
    EXPECT_TRUE(h.read(signed_in));
    // The file goes before the request does: the answers change only once the backend has it,
    // or the request would meet the route that ends the session.
    ASSERT_TRUE(backend_received(h, "POST", "/auth/logout"));
    // The stalled request ends as the backend answers no more: it fails, and the client is
    // signed out here all the same, saying that the backend may still hold the session.
    h.backend().clear_answers();
    h.backend().answer("POST", "/auth/logout", fx::Reply::json({{"error", "Internal"}}, 500));
    h.post(q::ConnectionMsg{msg::SignOut{}});
    // The toast comes in the step that signs out, and is waited for with it: it lasts only a few seconds.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return !s.connection.session &&
               q::testing::shown_toast(s) == "Signed out here, but the server could not end the session: Internal";
    })) << h.read([](const q::AppState& s) { return q::testing::shown_toast(s).value_or("(none)"); });
    EXPECT_TRUE(has_backend_session(h, "tok-alice"));
}

TEST(SignInRoad, APasswordResetByCodeLetsTheUserSignInWithTheNewPassword) {
    LoopHarness h(alice(false));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));
    h.post(q::ConnectionMsg{msg::SetAuthMode{2}});
    h.post(q::ConnectionMsg{msg::AuthInput4Changed{"alice@example.org"}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.auth.reset_code_sent && !s.auth.auth_busy; }));

    h.post(q::ConnectionMsg{msg::AuthInput6Changed{"999999"}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{"new-pass"}});
    h.post(q::ConnectionMsg{msg::AuthInput5Changed{"new-pass"}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return quorvane::status::auth_text(s) == "Invalid or expired code"; }));
    h.post(q::ConnectionMsg{msg::AuthInput6Changed{"123456"}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.auth.auth_mode == 0 && !s.auth.reset_code_sent &&
               q::testing::shown_toast(s) == "Password updated \u2014 sign in with the new one";
    }));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return s.auth.auth_password.empty() && s.auth.auth_password_confirm.empty() && s.auth.auth_reset_code.empty();
    }));

    sign_in(h, "alice", "old-pass");
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return quorvane::status::auth_text(s) && !s.auth.auth_busy; }));
    sign_in(h, "alice", "new-pass");
    ASSERT_TRUE(h.wait_for(signed_in));
}

TEST(SignInRoad, TheRequestCarriesTheTrimmedNameAndThePasswordAsTyped) {
    LoopHarness h(alice(false));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));
    h.backend().with_data([](fx::BackendData& d) { d.world.passwords["u-alice"] = " ab "; });
    sign_in(h, "  alice  ", " ab ");
    ASSERT_TRUE(h.wait_for(signed_in));
    std::optional<fx::Json> body;
    for (const auto& r : h.backend().requests())
        if (r.target == "/auth/login") body = fx::Json::parse(r.body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["username"], "alice");
    EXPECT_EQ((*body)["password"], " ab ");
    EXPECT_EQ(h.read([](const q::AppState& s) { return s.auth.auth_username; }), "alice");
}
