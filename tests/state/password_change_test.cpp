// The user settings' password change: its four rules in order, and the change on the backend.
#include "crypto/stores/local_settings.hpp"
#include "net/client/client.hpp"
#include "routes_conv.hpp"
#include "state/update/reduce.hpp"

#include "loop_harness.hpp"

#include "state/panel_lines.hpp"
#include "fixtures/loop/toasts.hpp"

#include <gtest/gtest.h>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {
// Runs one settings message through the reducer alone, without a loop. The effect is handed back
// unrun, so a step that would start a backend call shows only as an effect that is not none.
q::Effect post(q::AppState& s, q::SettingsMsg m) { return q::update::reduce(s, std::move(m)); }
}  // namespace

TEST(PasswordChange, TheFirstBrokenRuleIsShownAndNothingStarts) {
    struct Case {
        const char *current, *next, *confirm, *notice;
    };
    // The first two rows break later rules too, which pins the order: "", "abc", "abd" is an empty
    // current password, a short new one and a mismatch at once, and only the first is said.
    // "abcdef" against "abcdef " shows the confirmation is compared with its trailing space. The
    // last row passes the other three rules, so only the fourth can answer.
    const Case cases[] = {
        {"", "abc", "abd", "Enter your current password"},
        {"old-pass", "abcde", "abcdx", "New password must be at least 6 characters"},
        {"old-pass", "abcdef", "abcdeg", "Passwords don't match"},
        // Characters, not bytes: five of two bytes each are too few, six pass on to the next rule.
        {"old-pass", "\u00e9\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9\u00e9\u00e9", "New password must be at least 6 characters"},
        {"old-pass", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "x", "Passwords don't match"},
        {"old-pass", "abcdef", "abcdef ", "Passwords don't match"},
        {"old-pass", "old-pass", "old-pass", "New password must be different from the current one"},
    };
    q::AppState s;
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    // Signed out, the button does nothing.
    EXPECT_TRUE(post(s, msg::ChangePassword{}).is_none());
    // The current password is still empty here, so a notice would mean the rules ran before the
    // session was checked.
    EXPECT_FALSE(s.user_settings.password_notice);
    s.connection.session = q::api::AuthSession{};
    // One state serves all rows, so each row sets all three inputs; one left out would be judged
    // with the previous row's text.
    for (const auto& c : cases) {
        post(s, msg::AccountInput1Changed{c.current});
        post(s, msg::AccountInput2Changed{c.next});
        post(s, msg::AccountInput3Changed{c.confirm});
        EXPECT_TRUE(post(s, msg::ChangePassword{}).is_none()) << c.notice;
        EXPECT_EQ(s.user_settings.password_notice, (q::Notice{c.notice, true}));
    }
}

TEST(PasswordChange, ChangesThePasswordOnTheBackend) {
    LoopHarness::Options o;
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_conv_routes(b);
        b.with_data([](fx::BackendData& d) {
            d.world.add_user("u-ann", "ann", "tok-ann", {{"email_verified", true}});
            d.world.passwords["u-ann"] = "old-pass";
        });
    };
    // The token is the one the backend holds for u-ann, so the session comes up without the
    // sign-in form.
    o.prepare = [](const auto& dir) { q::crypto::save_session_file(dir, "tok-ann"); };
    LoopHarness h(o);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); }));

    // These inputs pass the local rules (" new pass " has ten characters, matches and differs), so
    // the refusal has to come from the backend.
    h.post(q::SettingsMsg{msg::AccountInput1Changed{"wrong-pass"}});
    h.post(q::SettingsMsg{msg::AccountInput2Changed{" new pass "}});
    h.post(q::SettingsMsg{msg::AccountInput3Changed{" new pass "}});
    h.post(q::SettingsMsg{msg::ChangePassword{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        const auto& notice = s.user_settings.password_notice;
        return notice && notice->error && notice->failed && notice->failed->cause == q::SettingsCause::PasswordFailed &&
               notice->failed->failure.message == "Current password is wrong";
    }));
    EXPECT_EQ(h.read([](const q::AppState& s) { return q::status::notice_text(*s.user_settings.password_notice); }),
              "Could not change the password: Current password is wrong");
    // Only the current password is typed again: the refusal must have left the other two inputs
    // filled, or the rules would stop this second try.
    h.post(q::SettingsMsg{msg::AccountInput1Changed{"old-pass"}});
    h.post(q::SettingsMsg{msg::ChangePassword{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        const auto& u = s.user_settings;
        return u.password_notice == q::Notice{"Password changed", false} && u.current_password_input.empty() &&
               u.new_password_input.empty() && u.confirm_password_input.empty() && q::testing::shown_toast(s) == "Password changed";
    }));
    std::string stored;
    h.backend().with_data([&](fx::BackendData& d) { stored = d.world.passwords["u-ann"]; });
    // The outer spaces are still there, so the password was not trimmed on its way.
    EXPECT_EQ(stored, " new pass ");
}
