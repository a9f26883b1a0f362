// The bots page against the loopback backend: create, list, renew, delete and add to a server;
// the token is shown once and goes with the window.
#include "crypto/stores/local_settings.hpp"
#include "net/client/client.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "state/update/reduce.hpp"

#include "loop_harness.hpp"

#include <gtest/gtest.h>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

q::Effect post_admin(q::AppState& s, q::AdminMsg m) { return q::update::reduce(s, std::move(m)); }

LoopHarness::Options ann_signed_in() {
    LoopHarness::Options o;
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_conv_routes(b);
        fx::add_misc_routes(b);
        b.with_data([](fx::BackendData& d) {
            d.world.add_user("u-ann", "ann", "tok-ann", {{"email_verified", true}});
            d.world.add_user("u-bob", "bob", "tok-bob", {{"email_verified", true}});
            d.world.bots.push_back({{"id", "bot-bob"}, {"owner_id", "u-bob"}, {"username", "bot_bobs"}, {"token", "t"}});
        });
    };
    o.prepare = [](const auto& dir) { q::crypto::save_session_file(dir, "tok-ann"); };
    return o;
}

}  // namespace

TEST(Bots, CreatedRenewedAndDestroyed) {
    LoopHarness h(ann_signed_in());
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); }));
    h.post(q::SettingsMsg{msg::OpenUserSettings{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.settings_window.user_settings_open; }));

    h.post(q::AdminMsg{msg::BotNameChanged{"  Helper  "}});
    h.post(q::AdminMsg{msg::CreateBot{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.bots.my_bots.size() == 1; }));
    const auto first = h.read([](const q::AppState& s) { return s.bots; });
    EXPECT_EQ(first.my_bots[0].username, "bot_helper");  // another user's bot is not listed
    EXPECT_EQ(first.my_bots[0].display_name, "Helper");
    EXPECT_TRUE(first.bot_name_input.empty());
    ASSERT_TRUE(first.new_bot_token);
    EXPECT_EQ(first.bots_notice, (q::Notice{"Created Helper (@bot_helper) \u2014 copy token now!", false}));
    EXPECT_EQ(h.read([](const q::AppState& s) { return s.toast.toast; }), "Bot created");
    std::string stored;
    h.backend().with_data([&](fx::BackendData& d) { stored = d.world.bots.back()["token"]; });
    EXPECT_EQ(*first.new_bot_token, stored);

    const std::string id = first.my_bots[0].bot_id;
    h.post(q::AdminMsg{msg::RegenerateBotToken{id}});
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        return s.bots.new_bot_token && *s.bots.new_bot_token != stored &&
               s.bots.bots_notice == q::Notice{"New token ready \u2014 copy it now", false};
    }));

    // Closing the window takes the token with it.
    h.post(q::SettingsMsg{msg::UserSettingsAction4{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.bots.new_bot_token; }));

    // Another user's bot cannot be touched; the backend's refusal is the page's notice.
    h.post(q::AdminMsg{msg::DestroyBot{"bot-bob"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.bots.bots_notice == q::Notice{"Bot not found", true}; }));

    h.post(q::AdminMsg{msg::DestroyBot{id}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.toast.toast == "Bot deleted" && s.bots.my_bots.empty(); }));
}

TEST(Bots, RefusalsComeAfterTheGuard) {
    q::AppState s;
    // Signed out: no refusal even for an empty name.
    EXPECT_TRUE(post_admin(s, msg::CreateBot{}).is_none());
    EXPECT_FALSE(s.bots.bots_notice);
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    s.connection.session = q::api::AuthSession{};
    for (const char* name : {"", "   ", " a ", "\tb"}) {
        post_admin(s, msg::BotNameChanged{name});
        EXPECT_TRUE(post_admin(s, msg::CreateBot{}).is_none()) << name;
        EXPECT_EQ(s.bots.bots_notice, (q::Notice{"Bot needs a name (min 2 chars)", true})) << name;
    }
    // No server open: refused even with an empty username; with one, a blank name does nothing.
    EXPECT_TRUE(post_admin(s, msg::InviteBotToServer{}).is_none());
    EXPECT_EQ(s.bots.bots_notice, (q::Notice{"Open a server first", true}));
    s.bots.bots_notice.reset();
    s.servers.selected_server_id = "s1";
    post_admin(s, msg::BotInputChanged{"   "});
    EXPECT_TRUE(post_admin(s, msg::InviteBotToServer{}).is_none());
    EXPECT_FALSE(s.bots.bots_notice);
    post_admin(s, msg::BotInputChanged{" helper "});
    EXPECT_FALSE(post_admin(s, msg::InviteBotToServer{}).is_none());

    post_admin(s, msg::BotInvitedToServer{});
    EXPECT_TRUE(s.bots.bot_invite_username.empty());
    EXPECT_EQ(s.toast.toast, "Bot invited to server");
    s.bots.new_bot_token = "secret";
    post_admin(s, msg::UserSettingsAction3{});
    EXPECT_FALSE(s.bots.new_bot_token);
}
