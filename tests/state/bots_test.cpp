// The bots page against the loopback backend: create, list, renew, delete and add to a server;
// the token is shown once and goes with the window.
#include "crypto/stores/local_settings.hpp"
#include "net/client/client.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "state/job.hpp"
#include "state/jobs/admin.hpp"
#include "state/panel_lines.hpp"
#include "state/update/reduce.hpp"

#include "loop_harness.hpp"
#include "fixtures/loop/toasts.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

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
    // The page as the creation's answer left it, taken in that step: the toast lasts only a few
    // seconds, and the list alone tells nothing, since the opening's fetch may already list the bot.
    std::optional<q::BotsState> created;
    std::optional<std::string> created_toast;
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        if (!s.bots.new_bot_token) return false;
        created = s.bots;
        created_toast = q::testing::shown_toast(s);
        return true;
    }));
    EXPECT_TRUE(created->bot_name_input.empty());
    EXPECT_EQ(created->bots_notice, (q::Notice{"Created Helper (@bot_helper) \u2014 copy token now!", false}));
    EXPECT_EQ(created_toast, "Bot created");
    std::string stored;
    h.backend().with_data([&](fx::BackendData& d) { stored = d.world.bots.back()["token"]; });
    EXPECT_EQ(*created->new_bot_token, stored);

    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.bots.my_bots.size() == 1; }));
    const auto listed = h.read([](const q::AppState& s) { return s.bots.my_bots; });
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].username, "bot_helper");  // another user's bot is not listed
    EXPECT_EQ(listed[0].display_name, "Helper");

    const std::string id = listed[0].bot_id;
    h.post(q::AdminMsg{msg::RegenerateBotToken{id}});
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        return s.bots.new_bot_token && *s.bots.new_bot_token != stored &&
               s.bots.bots_notice == q::Notice{"New token ready \u2014 copy it now", false};
    }));

    // Closing the window takes the token with it.
    h.post(q::SettingsMsg{msg::CloseUserSettings{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.bots.new_bot_token; }));

    // Another user's bot cannot be touched; the backend's refusal is the page's notice.
    h.post(q::AdminMsg{msg::DestroyBot{"bot-bob"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        const auto& n = s.bots.bots_notice;
        return n && n->error && n->failed && n->failed->cause == q::SettingsCause::BotDeleteFailed &&
               n->failed->failure.message == "Bot not found";
    }));
    EXPECT_EQ(h.read([](const q::AppState& s) { return q::status::notice_text(*s.bots.bots_notice); }),
              "Could not delete the bot: Bot not found");

    // The toast comes with the answer and the list with the fetch after it: waited for apart,
    // since a slow fetch may outlast the toast.
    h.post(q::AdminMsg{msg::DestroyBot{id}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Bot deleted"; }));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.bots.my_bots.empty(); }));
}

// The opening's fetch answers late, after the fetch that followed the creation: its list, read
// before the bot existed, does not hide the bot.
TEST(Bots, ALateListDoesNotHideANewBot) {
    auto first_fetch_ran = std::make_shared<std::promise<void>>();
    auto ran = first_fetch_ran->get_future();
    auto answers = std::make_shared<std::atomic<int>>(0);
    LoopHarness::Options o = ann_signed_in();
    o.serve = [serve = o.serve, first_fetch_ran](fx::LoopbackBackend& b) {
        serve(b);
        b.route("GET", "/bots/mine", [first_fetch_ran, calls = 0](const fx::Request&, fx::BackendData& d) mutable {
            fx::Json list = fx::Json::array();
            for (fx::Json bot : d.world.bots) {
                if (bot.value("owner_id", "") != "u-ann") continue;
                bot.erase("token");
                list.push_back(std::move(bot));
            }
            auto reply = fx::Reply::json({{"bots", list}});
            if (calls++ == 0) {
                reply.delay = std::chrono::seconds(1);
                first_fetch_ran->set_value();
            }
            return reply;
        });
    };
    o.on_message = [answers](const q::StateMsg& m) {
        const auto* admin = std::get_if<q::AdminMsg>(&m);
        if (admin && std::holds_alternative<msg::MyBotsLoaded>(*admin)) ++*answers;
    };
    LoopHarness h(o);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); }));
    h.post(q::SettingsMsg{msg::OpenUserSettings{}});
    ASSERT_EQ(ran.wait_for(std::chrono::seconds(10)), std::future_status::ready);  // read with no bot

    h.post(q::AdminMsg{msg::BotNameChanged{"Helper"}});
    h.post(q::AdminMsg{msg::CreateBot{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.bots.new_bot_token && s.bots.my_bots.size() == 1; }));
    // Both fetches have answered; the page still lists the bot.
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return *answers == 2; }));
    const auto listed = h.read([](const q::AppState& s) { return s.bots.my_bots; });
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].username, "bot_helper");
}

// Of two fetches, only the last one's answer is shown, whichever arrives first; a failure of
// the earlier one says nothing either, nor does a fetch of an account signed out since.
TEST(Bots, OnlyTheLastFetchIsShown) {
    q::AppState s;
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    s.connection.session = q::api::AuthSession{};
    const auto asked = [](const q::Effect& e) {
        const auto* admin = e.job() ? std::get_if<q::AdminJob>(e.job()) : nullptr;
        const auto* call = admin ? std::get_if<q::job::Call<q::AdminTask>>(admin) : nullptr;
        EXPECT_TRUE(call && call->task == q::AdminTask::LoadMyBots);
        return call ? call->number : 0u;
    };
    const std::uint32_t earlier = asked(post_admin(s, msg::LoadMyBots{}));
    const std::uint32_t later = asked(post_admin(s, msg::LoadMyBots{}));
    ASSERT_NE(earlier, later);

    q::api::Bot bot;
    bot.bot_id = "b1";
    post_admin(s, msg::MyBotsLoaded{{bot}, std::nullopt, later});
    post_admin(s, msg::MyBotsLoaded{{}, std::nullopt, earlier});
    ASSERT_EQ(s.bots.my_bots.size(), 1u);
    EXPECT_EQ(s.bots.my_bots[0].bot_id, "b1");
    post_admin(s, msg::MyBotsLoaded{{}, q::client::Failure{q::client::Failure::Kind::Refused, "503: x", 503, "x"}, earlier});
    EXPECT_FALSE(s.bots.bots_notice);
    EXPECT_EQ(s.bots.my_bots.size(), 1u);

    // The next fetch's answer is shown, an empty list too.
    const std::uint32_t next = asked(post_admin(s, msg::LoadMyBots{}));
    post_admin(s, msg::MyBotsLoaded{{}, std::nullopt, next});
    EXPECT_TRUE(s.bots.my_bots.empty());

    // A fetch of the account that signed out answers to no one: the next account's page stays
    // empty until its own fetch answers.
    const std::uint32_t before_sign_out = asked(post_admin(s, msg::LoadMyBots{}));
    s.reset_for_sign_out();
    s.connection.session = q::api::AuthSession{};
    post_admin(s, msg::MyBotsLoaded{{bot}, std::nullopt, before_sign_out});
    EXPECT_TRUE(s.bots.my_bots.empty());
    const std::uint32_t own = asked(post_admin(s, msg::LoadMyBots{}));
    post_admin(s, msg::MyBotsLoaded{{bot}, std::nullopt, own});
    EXPECT_EQ(s.bots.my_bots.size(), 1u);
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
    EXPECT_EQ(q::testing::shown_toast(s), "Bot invited to server");
    s.bots.new_bot_token = "secret";
    post_admin(s, msg::HideBotToken{});
    EXPECT_FALSE(s.bots.new_bot_token);
}
