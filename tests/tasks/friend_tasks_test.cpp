// The friend, presence and preference tasks: their readers against real reply values, and their
// calls against the loopback backend.
#include "tasks/friend_tasks.hpp"
#include "tasks/prefs_tasks.hpp"
#include "tasks/settings_tasks.hpp"

#include "loopback_backend.hpp"
#include "routes_conv.hpp"
#include "routes_social.hpp"
#include "runtime/runtime.hpp"
#include "tasks/run_task.hpp"

#include <gtest/gtest.h>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace tasks = quorvane::tasks;
namespace fx = quorvane::fixtures;
using q::api::BackendObject;
using q::api::BackendReply;
using q::api::BackendValue;
using Outcome = q::client::Outcome;

using quorvane::testing::run_task;

namespace {

Outcome value_reply(BackendValue v) { return BackendReply::ok(std::move(v)); }
Outcome object_reply(const char* key, BackendValue v) { return value_reply(BackendObject{{key, std::move(v)}}); }

using Kind = q::client::Failure::Kind;
//! A reader's value, or the kind of its failure.
template <class T>
std::expected<T, Kind> kind_of(std::expected<T, q::client::Failure> read) {
    if (!read) return std::unexpected(read.error().kind);
    return *read;
}

struct FriendBackend {
    fx::LoopbackBackend backend;
    q::runtime::Runtime rt{2};
    q::client::ApiHandle client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());

    FriendBackend() {
        fx::add_conv_routes(backend);
        fx::add_social_routes(backend);
        backend.with_data([](fx::BackendData& d) { d.world.add_user("u-me", "me", "tok-me"); });
        q::client::set_session_token(*client, "tok-me");
    }
    fx::Json last_body() {
        const auto requests = backend.requests();
        return requests.empty() ? fx::Json() : fx::Json::parse(requests.back().body);
    }
    //! A single call as the reducer builds it: the session's token and `args`, the id handed back.
    template <class Task>
    q::job::Call<Task> call(Task task, BackendObject args, std::string target_id = {}) {
        auto c = q::job::session_call(task, client, "tok-me");
        for (auto& [key, v] : args) c.args.insert_or_assign(key, std::move(v));
        c.target_id = std::move(target_id);
        return c;
    }
};

}  // namespace

TEST(FriendReaders, TheFavouriteFlag) {
    struct Case {
        const char* what;
        Outcome outcome;
        std::expected<bool, Kind> read;
    };
    const Case cases[] = {
        {"false", object_reply("favorite", false), false},
        {"true", object_reply("favorite", true), true},
        {"a text", object_reply("favorite", "yes"), true},
        {"a number", object_reply("favorite", 0.0), true},
        {"no key", object_reply("other", true), false},
        {"a string value", value_reply("fav"), std::unexpected(Kind::BadReply)},
        {"a number value", value_reply(1.0), std::unexpected(Kind::BadReply)},
        {"an array value", value_reply(q::api::BackendArray{}), std::unexpected(Kind::BadReply)},
        {"a failure", std::unexpected(q::client::Failure{Kind::Network, "  "}), std::unexpected(Kind::Network)},
        {"a refusal", BackendReply{BackendReply::Kind::ErrorMessage, {}, "No", 429}, std::unexpected(Kind::RateLimited)},
        {"the client's own words", BackendReply::error_message("Missing friend"), std::unexpected(Kind::Local)},
    };
    for (const auto& c : cases) EXPECT_EQ(kind_of(tasks::read_favorite(c.outcome)), c.read) << c.what;
}

TEST(FriendReaders, TheAnsweredCount) {
    struct Case {
        const char* what;
        Outcome outcome;
        std::expected<std::uint32_t, Kind> read;
    };
    const Case cases[] = {
        {"3", object_reply("count", 3.0), 3u},
        {"an integer", object_reply("count", std::int64_t{7}), 7u},
        {"2.9", object_reply("count", 2.9), 2u},
        {"negative", object_reply("count", -4.0), 0u},
        {"huge", object_reply("count", 1e12), 4294967295u},
        {"a text", object_reply("count", "3"), 0u},
        {"no key", object_reply("other", 3.0), 0u},
        {"a string value", value_reply("3"), std::unexpected(Kind::BadReply)},
        {"a refusal", BackendReply{BackendReply::Kind::ErrorMessage, {}, "No", 403}, std::unexpected(Kind::Refused)},
    };
    for (const auto& c : cases) EXPECT_EQ(kind_of(tasks::read_answered_count(c.outcome)), c.read) << c.what;
}

TEST(FriendTasks, ArgumentsAndResultsAgainstTheBackend) {
    FriendBackend b;
    b.backend.with_data([](fx::BackendData& d) { d.world.add_user("u-bob", "bob"); });

    // A request with an empty note sends the name alone; a refused one carries the refusal.
    using F = q::FriendTask;
    auto sent = run_task(b.rt, tasks::run_friend_call(b.call(F::SendFriendRequest, {{"toUsername", "bob"}})));
    EXPECT_EQ(std::get<msg::SendFriendRequestDone>(std::get<q::FriendsMsg>(sent)).error, std::nullopt);
    EXPECT_EQ(b.last_body(), (fx::Json{{"username", "bob"}}));
    auto again = run_task(b.rt, tasks::run_friend_call(b.call(F::SendFriendRequestTo, {{"toUsername", "bob"}})));
    const auto& pending = std::get<msg::SendFriendRequestToDone>(std::get<q::FriendsMsg>(again)).error;
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->kind, Kind::Refused);
    EXPECT_EQ(pending->message, "Request already pending");
    EXPECT_GE(pending->status, 400u);

    // A failed unblock carries the backend's status and words.
    b.backend.answer("DELETE", "/blocks/{}", fx::Reply::json({{"error", "Blocks are down"}}, 500));
    auto unblocked = run_task(b.rt, tasks::run_friend_call(b.call(F::UnblockUser, {{"userId", "u-bob"}})));
    const auto& down = std::get<msg::UnblockUserDone>(std::get<q::FriendsMsg>(unblocked)).error;
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, Kind::Refused);
    EXPECT_EQ(down->status, 500u);
    EXPECT_EQ(down->message, "Blocks are down");
    b.backend.clear_answers();

    // A search of a backend that is gone carries the network's cause.
    auto gone = std::make_shared<q::client::ApiClient>(b.rt.executor(), "http://127.0.0.1:9");
    auto search = q::job::session_call(F::SearchPeople, gone, "tok-me");
    search.args.insert_or_assign("query", BackendValue("bo"));
    auto unreached = run_task(b.rt, tasks::run_friend_call(std::move(search)));
    const auto& lost = std::get<msg::PeopleSearchDone>(std::get<q::FriendsMsg>(unreached)).result;
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error().kind, Kind::Network);
    EXPECT_EQ(lost.error().cause, q::client::Failure::Cause::Unreached);

    // The profile is asked for by `userId`.
    auto profile = run_task(b.rt, tasks::run_friend_call(b.call(F::GetProfile, {{"userId", "u-me"}})));
    const auto& loaded = std::get<msg::DataVariant>(std::get<q::FriendsMsg>(profile)).result;
    ASSERT_TRUE(loaded) << loaded.error().text;
    EXPECT_EQ(loaded->user_id, "u-me");
    EXPECT_EQ(loaded->relation, "self");

    // The background opening of a direct conversation names the friend in its result.
    auto ensured =
        run_task(b.rt, tasks::run_friend_call(b.call(F::EnsureDirectConversation, {{"friendUserId", "u-bob"}}, "u-bob")));
    const auto& direct = std::get<msg::DirectConversationEnsured>(std::get<q::ConversationsMsg>(ensured));
    EXPECT_EQ(direct.friend_user_id, "u-bob");
    EXPECT_TRUE(direct.result);
}

TEST(PresenceTasks, HeartbeatPingAndPresence) {
    FriendBackend b;
    // The heartbeat ends the same whatever the backend answers; the tick builds what it sends.
    using P = q::PrefsTask;
    auto beat = run_task(b.rt, tasks::run_prefs_call(b.call(P::Heartbeat, {{"status", "dnd"}, {"activity", "Chess"}})));
    EXPECT_TRUE(std::holds_alternative<msg::HeartbeatDone>(std::get<q::WindowMsg>(beat)));
    EXPECT_EQ(b.last_body(), (fx::Json{{"status", "dnd"}, {"activity", "Chess"}}));
    b.backend.answer("POST", "/presence/heartbeat", fx::Reply::json({{"error", "down"}}, 500));
    auto refused_beat = run_task(b.rt, tasks::run_prefs_call(b.call(P::Heartbeat, {{"activity", ""}})));
    EXPECT_TRUE(std::holds_alternative<msg::HeartbeatDone>(std::get<q::WindowMsg>(refused_beat)));
    b.backend.clear_answers();

    // The ping times any reply, a refusal too; a call that fails has no time.
    auto timed = run_task(b.rt, tasks::task_presence_heartbeat({b.client, "tok-me"}));
    EXPECT_TRUE(std::get<msg::PresenceHeartbeatDone>(std::get<q::WindowMsg>(timed)).ms);
    auto dead = std::make_shared<q::client::ApiClient>(b.rt.executor(), "http://127.0.0.1:9");
    auto failed = run_task(b.rt, tasks::task_presence_heartbeat({dead, "tok-me"}));
    EXPECT_FALSE(std::get<msg::PresenceHeartbeatDone>(std::get<q::WindowMsg>(failed)).ms);

    auto presence = run_task(b.rt, tasks::run_prefs_call(b.call(P::SetPresenceStatus, {{"status", "idle"}})));
    EXPECT_EQ(std::get<msg::PrivacyFlagsSet>(std::get<q::SettingsMsg>(presence)).error, std::nullopt);
    b.backend.with_data([](fx::BackendData& d) { EXPECT_EQ(d.world.users["u-me"]["presence_status"], "idle"); });
    auto refused = run_task(b.rt, tasks::run_prefs_call(b.call(P::SetPresenceStatus, {{"status", "asleep"}})));
    EXPECT_TRUE(std::get<msg::PrivacyFlagsSet>(std::get<q::SettingsMsg>(refused)).error);
}

TEST(PrefsTasks, PrivacyHistoryAndOtherSessions) {
    FriendBackend b;
    auto flag = run_task(b.rt, tasks::task_prefs_set_privacy_flags({b.client, "tok-me", msg::PrivacyChange{1, true, false, "", ""}}));
    EXPECT_EQ(std::get<msg::PrivacyFlagsSet>(std::get<q::SettingsMsg>(flag)).error, std::nullopt);
    auto history = b.call(q::SettingsTask::SetStoreChatHistory, {{"store", false}});
    history.flag = false;
    auto stored = run_task(b.rt, tasks::run_settings_call(std::move(history)));
    EXPECT_EQ(std::get<msg::StoreChatHistorySet>(std::get<q::SettingsMsg>(stored)).result, false);
    b.backend.with_data([](fx::BackendData& d) {
        EXPECT_EQ(d.world.users["u-me"]["hide_online_status"], true);
        EXPECT_EQ(d.world.users["u-me"]["store_chat_history"], false);
        d.world.add_session("u-me", "tok-2");
        d.world.add_session("u-me", "tok-3");
    });
    auto ended = run_task(b.rt, tasks::run_settings_call(b.call(q::SettingsTask::SignOutOtherSessions, {})));
    EXPECT_EQ(std::get<msg::OtherSessionsSignedOut>(std::get<q::SettingsMsg>(ended)).result, 2u);
}
