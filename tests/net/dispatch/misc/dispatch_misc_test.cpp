// The bots, reports and admin dispatcher over real HTTP against the loopback backend.
#include <gtest/gtest.h>

#include "net/dispatch/harness.hpp"
#include "net/dispatch/misc/dispatch_misc.hpp"
#include "net/dispatch/rows_harness.hpp"
#include "routes_misc.hpp"
#include "util/text.hpp"

namespace quorvane::testing {
namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;
using dispatch::OnFailure;
using fixtures::Json;
using fixtures::Reply;

constexpr std::int64_t kNow = 1'700'000'000'000;
std::int64_t fixed_now() { return kNow; }

class MiscDispatch : public DispatcherHarness {
protected:
    MiscDispatch() {
        fixtures::add_misc_routes(backend, state);
        // The console's routes serve staff only: the caller is an admin of the world.
        backend.with_data([](fixtures::BackendData& d) { d.world.add_user("u-admin", "root", "tok-admin", {{"role", "admin"}}); });
        client::set_session_token(*api, "tok-admin");
        api->clock = &fixed_now;
    }

    client::Outcome call(std::string module, std::string function, BackendObject args = {}) {
        return run(dispatch_misc::dispatch(api, std::move(module), std::move(function), std::move(args)));
    }

    template <class F>
    void seed(F f) {
        backend.with_data([&](fixtures::BackendData&) { f(*state); });
    }

    void seed_user(const std::string& id, Json extra = Json::object()) {
        Json user{{"id", id}, {"username", "user_" + id}, {"display_name", "User " + id}, {"role", "user"}};
        user.update(extra);
        seed([&](fixtures::MiscBackendState& s) { s.world->users[id] = user; });
    }

    //! A bot of the calling admin's.
    static Json mine(Json bot) {
        bot["owner_id"] = "u-admin";
        return bot;
    }

    std::shared_ptr<fixtures::MiscBackendState> state = std::make_shared<fixtures::MiscBackendState>();
};

// --- The tables: modules, argument checks, failure mappings.

TEST_F(MiscDispatch, UnknownModulesAndFunctions) {
    EXPECT_EQ(call("peer", "getInvite"), failed(Kind::Local, "unmapped path peer:getInvite"));
    EXPECT_EQ(call("Bots", "listMine"), failed(Kind::Local, "unmapped path Bots:listMine"));
    for (const auto& row : dispatch_misc::modules()) {
        EXPECT_EQ(call(std::string(row.module), "nope"), message(std::string(row.message))) << row.module;
        EXPECT_EQ(call(std::string(row.module), "listmine"), message(std::string(row.message))) << row.module;
    }
    EXPECT_EQ(call("bots", "nope"), message("Bots not available yet"));
    EXPECT_EQ(call("reports", ""), message("Reports not available yet"));
    EXPECT_EQ(call("admin", "setBanned:x"), message("Admin action not available yet"));
    EXPECT_TRUE(backend.requests().empty());
}

TEST(MiscTable, EveryRowIsPinnedByHand) {
    constexpr auto C = OnFailure::Cleaned, A = OnFailure::Absorbed, M = OnFailure::TextAsMessage,
                   X = OnFailure::NoRequest;
    expect_rows_match(dispatch_misc::rows(), {
        {"bots:listMine", C},
        {"bots:create", C},
        {"bots:destroy", C, X, {"botId"}, "Bot id required"},
        {"bots:regenerateToken", C, X, {"botId"}, "Bot id required"},
        {"bots:inviteToServer", C, M, {"serverId", "botUsername"}, "Server and bot username required"},
        {"reports:reportMessage", C, X, {"messageId", "reason"}, "Message and reason required"},
        {"reports:adminListReports", C},
        {"reports:adminResolveReport", C},
        {"admin:adminStats", C},
        {"admin:listUsers", C, A},  // lookup: the first try, with a limit
        {"admin:adminUserDetail", C, X, {"userId"}, "User id required"},
        {"admin:setRole", C, X, {"userId", "role"}, "User id and role required"},
        {"admin:setBanned", C, X, {"userId"}, "User id required"},
        {"admin:setMuted", C, X, {"userId"}, "User id required"},
        {"admin:adminRevokeSessions", C, X, {"userId"}, "User id required"},
    });
    const std::vector<std::pair<std::string, std::string>> modules = {
        {"bots", "Bots not available yet"},
        {"reports", "Reports not available yet"},
        {"admin", "Admin action not available yet"},
    };
    std::vector<std::pair<std::string, std::string>> actual;
    for (const auto& m : dispatch_misc::modules()) actual.emplace_back(m.module, m.message);
    EXPECT_EQ(actual, modules);
}

// Arguments that pass every check of their function.
const std::map<std::string, BackendObject> kSampleArgs = {
    {"bots:listMine", {}},
    {"bots:create", {{"name", "Helper"}}},
    {"bots:destroy", {{"botId", "b1"}}},
    {"bots:regenerateToken", {{"botId", "b1"}}},
    {"bots:inviteToServer", {{"serverId", "s1"}, {"botUsername", "helper"}}},
    {"reports:reportMessage", {{"messageId", "m1"}, {"reason", "spam"}}},
    {"reports:adminListReports", {}},
    {"reports:adminResolveReport", {{"reportId", "r1"}, {"action", "dismiss"}}},
    {"admin:adminStats", {}},
    {"admin:listUsers", {}},
    {"admin:adminUserDetail", {{"userId", "u1"}}},
    {"admin:setRole", {{"userId", "u1"}, {"role", "admin"}}},
    {"admin:setBanned", {{"userId", "u1"}}},
    {"admin:setMuted", {{"userId", "u1"}}},
    {"admin:adminRevokeSessions", {{"userId", "u1"}}},
};

TEST_F(MiscDispatch, MissingRequiredArgumentsSendNothing) {
    for (const auto& row : dispatch_misc::rows()) {
        ASSERT_TRUE(kSampleArgs.contains(row_name(row))) << row_name(row);
        for (std::string_view key : row.requires_.texts) {
            if (key.empty()) continue;
            for (BackendValue blank : {BackendValue(""), BackendValue(std::int64_t{7}), BackendValue()}) {
                BackendObject args = kSampleArgs.at(row_name(row));
                args[std::string(key)] = blank;
                EXPECT_EQ(call(std::string(row.module), std::string(row.function), args),
                          message(std::string(row.requires_.message)))
                    << row_name(row) << " " << key;
            }
            BackendObject args = kSampleArgs.at(row_name(row));
            args.erase(std::string(key));
            EXPECT_EQ(call(std::string(row.module), std::string(row.function), args), message(std::string(row.requires_.message)))
                << row_name(row) << " " << key;
        }
    }
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(MiscDispatch, FailedRequestsFollowTheFunctionTable) {
    seed([](fixtures::MiscBackendState& s) { s.world->bots.push_back(mine({{"id", "b9"}, {"username", "helper"}})); });
    const std::pair<unsigned, std::string> failures[] = {{422, " nope "}, {503, "boom"}, {400, ""}};
    for (const auto& row : dispatch_misc::rows()) {
        const BackendObject& args = kSampleArgs.at(row_name(row));
        backend.clear_requests();
        call(std::string(row.module), std::string(row.function), args);
        const auto sent = backend.requests();
        ASSERT_FALSE(sent.empty()) << row_name(row);
        for (const auto& [status, text] : failures) {
            backend.clear_answers();
            for (const auto& r : sent)
                backend.answer(r.method, r.target.substr(0, r.target.find('?')), Reply::json({{"error", text}}, status));
            // Every sent request fails: a lookup that ends the call decides, else the main request.
            const OnFailure mapping = row.lookup == OnFailure::TextAsMessage ? row.lookup : row.main;
            const auto expected = expected_failure(mapping, status, text);
            ASSERT_TRUE(expected) << row_name(row);
            EXPECT_EQ(call(std::string(row.module), std::string(row.function), args), *expected)
                << row_name(row) << " " << status;
        }
    }
}

TEST_F(MiscDispatch, RoutesThroughTheBackendRouter) {
    seed_user("u1");
    const auto outcome = run(client::call_backend({"admin:setRole", {{"userId", "u1"}, {"role", "moderator"}}, api}));
    EXPECT_EQ(outcome, value(nullptr));
    seed([](fixtures::MiscBackendState& s) { EXPECT_EQ(s.world->users["u1"]["role"], "moderator"); });
    EXPECT_EQ(only_request().header("authorization"), "Bearer tok-admin");
}

// --- bots

TEST_F(MiscDispatch, CreateDerivesTheUsernameAndKeepsTheNameAsGiven) {
    struct Case {
        std::string name;
        std::string username;
    };
    const Case cases[] = {
        {"  My Bot!!  ", "bot_my_bot"},
        {"bot_Helper", "bot_helper"},
        {"Ünïcode Bot", "bot_n_code_bot"},
    };
    for (const auto& c : cases) {
        backend.clear_requests();
        const auto outcome = call("bots", "create", {{"name", c.name}});
        const auto sent = only_request();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, "/bots");
        EXPECT_EQ(body_of(sent), (Json{{"username", c.username}, {"display_name", c.name}})) << c.name;
        ASSERT_TRUE(outcome && outcome->kind == BackendReply::Kind::Value) << c.name;
        const auto* out = outcome->value.as_object();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->at("username"), BackendValue(c.username));
        EXPECT_EQ(out->at("displayName"), BackendValue(c.name));
        EXPECT_FALSE(out->at("botId").as_string()->empty());
        EXPECT_FALSE(out->at("token").as_string()->empty());
    }
    backend.clear_requests();
    EXPECT_EQ(call("bots", "create", {{"name", "   "}}), message("Bot needs a name (min 2 chars)"));
    EXPECT_EQ(call("bots", "create"), message("Bot needs a name (min 2 chars)"));
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(MiscDispatch, CreateFallsBackToTheSentUsername) {
    backend.answer("POST", "/bots", Reply::json({{"bot_id", "b7"}, {"token", "t7"}}));
    EXPECT_EQ(call("bots", "create", {{"name", "Echo"}}),
              value(BackendObject{
                  {"botId", "b7"}, {"token", "t7"}, {"username", "bot_echo"}, {"displayName", "Echo"}}));
}

TEST_F(MiscDispatch, ListDestroyAndRegenerate) {
    seed([](fixtures::MiscBackendState& s) {
        s.world->bots.push_back(mine({{"id", "b1"}, {"username", "bot_a"}, {"display_name", "A"}, {"avatar_color", "#111"},
                          {"token", "secret"}}));
        s.world->bots.push_back(mine({{"bot_id", "b2"}, {"username", "bot_b"}, {"displayName", "B"}}));
    });
    EXPECT_EQ(call("bots", "listMine"),
              value(BackendArray{
                  BackendObject{{"botId", "b1"}, {"username", "bot_a"}, {"displayName", "A"}, {"avatarColor", "#111"}},
                  BackendObject{{"botId", "b2"}, {"username", "bot_b"}, {"displayName", "B"}, {"avatarColor", ""}},
              }));

    const auto regenerated = call("bots", "regenerateToken", {{"botId", "b1"}});
    ASSERT_TRUE(regenerated && regenerated->value.as_object());
    EXPECT_EQ(backend.requests().back().target, "/bots/b1/regenerate-token");
    seed([&](fixtures::MiscBackendState& s) {
        EXPECT_EQ(BackendValue(s.world->bots[0]["token"].get<std::string>()), regenerated->value.as_object()->at("token"));
    });

    EXPECT_EQ(call("bots", "destroy", {{"botId", "b1"}}), value(nullptr));
    EXPECT_EQ(backend.requests().back().method, "DELETE");
    EXPECT_EQ(call("bots", "destroy", {{"botId", "b1"}}), message("Bot not found"));
    // Ids from other users never reach another path.
    call("bots", "destroy", {{"botId", "../admin/stats"}});
    EXPECT_EQ(backend.requests().back().target, "/bots/..%2Fadmin%2Fstats");
}

TEST_F(MiscDispatch, InviteFindsTheBotByUsernameOrTakesAnId) {
    seed([](fixtures::MiscBackendState& s) {
        s.world->bots.push_back(mine({{"username", "mybot"}, {"id", ""}, {"bot_id", "never"}}));  // no usable id: skipped
        s.world->bots.push_back(mine({{"id", "b2"}, {"username", "mybot"}}));
        s.world->bots.push_back(mine({{"id", "b3"}, {"username", "other"}}));
    });
    EXPECT_EQ(call("bots", "inviteToServer", {{"serverId", "s1"}, {"botUsername", "  MyBot "}}), value("b2"));
    auto sent = backend.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "/bots/mine");
    EXPECT_EQ(sent[1].target, "/bots/b2/invite");
    EXPECT_EQ(body_of(sent[1]), (Json{{"serverId", "s1"}}));

    // An id is posted to as typed, whatever the list holds; the route then refuses the unknown bot.
    const std::string id = "A1b2C3d4E5f6G7h8I9j0K1l2";
    backend.clear_requests();
    EXPECT_EQ(call("bots", "inviteToServer", {{"serverId", "s1"}, {"botUsername", id}}), message("Bot not found"));
    sent = backend.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].target, "/bots/" + id + "/invite");

    // The lookup's failure is ignored for an id and ends a username lookup with its text.
    backend.answer("GET", "/bots/mine", Reply::json({{"error", "boom"}}, 500));
    backend.answer("POST", "/bots/{}/invite", Reply::json({{"ok", true}}));
    EXPECT_EQ(call("bots", "inviteToServer", {{"serverId", "s1"}, {"botUsername", id}}), value(id));
    EXPECT_EQ(call("bots", "inviteToServer", {{"serverId", "s1"}, {"botUsername", "mybot"}}), message("500: boom"));
    backend.clear_answers();

    backend.clear_requests();
    EXPECT_EQ(call("bots", "inviteToServer", {{"serverId", "s1"}, {"botUsername", "Ghost"}}),
              message("Bot @Ghost not found in your bots"));
    EXPECT_EQ(backend.requests().size(), 1u);
    backend.clear_requests();
    EXPECT_EQ(call("bots", "inviteToServer", {{"serverId", "s1"}, {"botUsername", "   "}}),
              message("Bot username required"));
    EXPECT_TRUE(backend.requests().empty());
}

// --- reports

TEST_F(MiscDispatch, ReportAListAndResolve) {
    EXPECT_EQ(call("reports", "reportMessage", {{"messageId", "m1"}, {"reason", "spam"}}), value(nullptr));
    EXPECT_EQ(body_of(only_request()), (Json{{"messageId", "m1"}, {"reason", "spam"}, {"messageBody", ""}}));
    call("reports", "reportMessage", {{"messageId", "m2"}, {"reason", "rude"}, {"messageBody", "hey"}});

    const auto listed = call("reports", "adminListReports", {{"status", ""}});
    EXPECT_EQ(backend.requests().back().target, "/admin/reports");
    ASSERT_TRUE(listed && listed->value.as_array());
    ASSERT_EQ(listed->value.as_array()->size(), 2u);
    const auto& first = *listed->value.as_array()->front().as_object();
    EXPECT_EQ(first.at("messageId"), BackendValue("m1"));
    EXPECT_EQ(first.at("status"), BackendValue("pending"));
    const std::string report_id = *first.at("reportId").as_string();

    EXPECT_EQ(call("reports", "adminResolveReport", {{"reportId", report_id}, {"status", "actioned"}}),
              value(nullptr));
    EXPECT_EQ(body_of(backend.requests().back()), (Json{{"action", "delete_message"}}));
    EXPECT_EQ(backend.requests().back().target, "/admin/reports/" + report_id + "/resolve");

    const auto pending = call("reports", "adminListReports", {{"status", "pending"}});
    EXPECT_EQ(backend.requests().back().target, "/admin/reports?status=pending");
    ASSERT_TRUE(pending && pending->value.as_array());
    EXPECT_EQ(pending->value.as_array()->size(), 1u);
    call("reports", "adminListReports", {{"status", "a b&c"}});
    EXPECT_EQ(backend.requests().back().target, "/admin/reports?status=a%20b%26c");
}

TEST_F(MiscDispatch, ResolveActionComesFromActionElseStatus) {
    backend.answer("POST", "/admin/reports/{}/resolve", Reply::json({{"ok", true}}));
    struct Case {
        BackendObject args;
        Json body;
    };
    const Case cases[] = {
        {{{"action", "custom"}, {"status", "ban"}}, {{"action", "custom"}}},
        {{{"action", ""}, {"status", "ban"}}, {{"action", "ban_author"}}},
        {{{"status", "ban_author"}}, {{"action", "ban_author"}}},
        {{{"status", "delete"}}, {{"action", "delete_message"}}},
        {{{"status", "delete_message"}}, {{"action", "delete_message"}}},
        {{{"status", "actioned"}}, {{"action", "delete_message"}}},
        {{{"status", "dismiss"}}, {{"action", "dismiss"}}},
        {{{"status", "dismissed"}}, {{"action", "dismiss"}}},
        {{{"status", "Dismissed"}}, {{"action", "Dismissed"}}},
        {{{"status", "open"}}, {{"action", "open"}}},
        {{{"status", "open"}, {"reviewNote", "ok"}}, {{"action", "open"}, {"review_note", "ok"}}},
        {{{"status", "open"}, {"reviewNote", ""}}, {{"action", "open"}}},
    };
    for (const auto& c : cases) {
        BackendObject args = c.args;
        args["reportId"] = "r1";
        EXPECT_EQ(call("reports", "adminResolveReport", args), value(nullptr));
        EXPECT_EQ(body_of(backend.requests().back()), c.body) << c.body.dump();
    }
    backend.clear_requests();
    for (const BackendObject& args : {BackendObject{{"reportId", "r1"}}, BackendObject{{"reportId", "r1"}, {"status", ""}},
                                      BackendObject{{"action", "dismiss"}}, BackendObject{{"reportId", "r1"}, {"action", true}}})
        EXPECT_EQ(call("reports", "adminResolveReport", args), message("Report id and action required"));
    EXPECT_TRUE(backend.requests().empty());
}

// --- admin

TEST_F(MiscDispatch, StatsReadTheStatsObjectOrTheReply) {
    struct Case {
        Json reply;
        BackendObject stats;
    };
    auto stats = [](double t, double o, double b, double st, double bo, double se) {
        return BackendObject{{"totalUsers", t}, {"online", o}, {"banned", b},
                             {"staff", st},     {"bots", bo},   {"servers", se}};
    };
    const Case cases[] = {
        {{{"stats", {{"total_users", 5}}}}, stats(5, 0, 0, 0, 0, 0)},
        {{{"stats", 3}, {"users", "7"}, {"online_users", 2.5}}, stats(7, 2.5, 0, 0, 0, 0)},
        {{{"totalUsers", "x"}, {"user_count", 4}, {"bannedUsers", 1}, {"staff_count", 2}, {"botCount", 3},
          {"server_count", 9}},
         stats(4, 0, 1, 2, 3, 9)},
        {Json::array(), stats(0, 0, 0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        backend.answer("GET", "/admin/stats", Reply::json(c.reply));
        EXPECT_EQ(call("admin", "adminStats"), value(c.stats)) << c.reply.dump();
    }
    backend.clear_answers();
    seed_user("u1", {{"banned", true}});
    seed_user("u2", {{"role", "admin"}});
    EXPECT_EQ(call("admin", "adminStats"), value(stats(3, 0, 1, 2, 0, 0)));  // u-admin, u1, u2
}

TEST_F(MiscDispatch, ListUsersKeepsRealAccountsAndFallsBack) {
    seed_user("u1", {{"ban_expires_at", 1'800'000'000'000}, {"banned", true}});
    seed_user("u2", {{"is_bot", true}});
    seed_user("u3", {{"username", ""}});
    seed_user("u4", {{"username", "qa1234567890"}});
    const auto listed = call("admin", "listUsers");
    EXPECT_EQ(only_request().target, "/admin/users?limit=500");
    // The calling admin is a world user too, listed first by id.
    EXPECT_EQ(listed, value(BackendArray{BackendObject{{"userId", "u-admin"},
                                                       {"username", "root"},
                                                       {"displayName", "root"},
                                                       {"role", "admin"},
                                                       {"banned", false},
                                                       {"banExpiresAt", 0.0},
                                                       {"muted", false},
                                                       {"muteExpiresAt", 0.0}},
                                         BackendObject{{"userId", "u1"},
                                                       {"username", "user_u1"},
                                                       {"displayName", "User u1"},
                                                       {"role", "user"},
                                                       {"banned", true},
                                                       {"banExpiresAt", 1'800'000'000'000.0},
                                                       {"muted", false},
                                                       {"muteExpiresAt", 0.0}}}));

    // A backend that refuses the limit still gives the plain list.
    backend.clear_requests();
    backend.route("GET", "/admin/users", [](const fixtures::Request& req, fixtures::BackendData&) {
        if (req.query.contains("limit")) return Reply::text(200, "not json");
        return Reply::json(Json::array({{{"id", "u9"}, {"username", "nine"}}}));
    });
    const auto fallback = call("admin", "listUsers");
    ASSERT_TRUE(fallback && fallback->value.as_array());
    ASSERT_EQ(fallback->value.as_array()->size(), 1u);
    EXPECT_EQ(fallback->value.as_array()->front().as_object()->at("userId"), BackendValue("u9"));
    const auto sent = backend.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].target, "/admin/users");
}

TEST_F(MiscDispatch, ListUsersSecondFailureDecides) {
    backend.route("GET", "/admin/users", [](const fixtures::Request& req, fixtures::BackendData&) {
        if (req.query.contains("limit")) return Reply::json({{"error", "first"}}, 500);
        return Reply::json({{"error", "second"}}, 403);
    });
    EXPECT_EQ(call("admin", "listUsers"), message("second"));
}

TEST_F(MiscDispatch, UserDetailReadsTheUserMemberAndTheClock) {
    // Seen 10 s before the injected now: online; a minute and a half earlier than that: not.
    seed_user("u1", {{"last_seen_at", kNow - 10'000}, {"avatar_storage_key", "a.png"}});
    seed_user("u2", {{"last_seen_at", kNow - 100'000}});
    auto detail = call("admin", "adminUserDetail", {{"userId", "u1"}});
    ASSERT_TRUE(detail && detail->value.as_object());
    EXPECT_EQ(only_request().target, "/admin/users/u1");
    EXPECT_EQ(detail->value.as_object()->at("userId"), BackendValue("u1"));
    EXPECT_EQ(detail->value.as_object()->at("online"), BackendValue(true));
    EXPECT_EQ(detail->value.as_object()->at("avatarImageUrl"), BackendValue(backend.base_url() + "/files/a.png"));
    detail = call("admin", "adminUserDetail", {{"userId", "u2"}});
    EXPECT_EQ(detail->value.as_object()->at("online"), BackendValue(false));

    // A reply without a user object is the record itself.
    backend.answer("GET", "/admin/users/{}", Reply::json({{"user", "x"}, {"id", "u5"}, {"username", "five"}}));
    detail = call("admin", "adminUserDetail", {{"userId", "u5"}});
    EXPECT_EQ(detail->value.as_object()->at("username"), BackendValue("five"));
    backend.clear_answers();
    EXPECT_EQ(call("admin", "adminUserDetail", {{"userId", "nobody"}}), message("User not found"));
}

TEST_F(MiscDispatch, SetRoleAndRevokeSessions) {
    seed_user("u1");
    EXPECT_EQ(call("admin", "setRole", {{"userId", "u1"}, {"role", "admin"}}), value(nullptr));
    EXPECT_EQ(only_request().method, "PATCH");
    EXPECT_EQ(only_request().target, "/admin/users/u1/role");
    EXPECT_EQ(body_of(only_request()), (Json{{"role", "admin"}}));
    EXPECT_EQ(call("admin", "setRole", {{"userId", "u1"}, {"role", "king"}}), message("Unknown role"));

    seed([](fixtures::MiscBackendState& s) {
        for (const char* token : {"t1", "t2", "t3"}) s.world->add_session("u1", token);
    });
    EXPECT_EQ(call("admin", "adminRevokeSessions", {{"userId", "u1"}}), value(3.0));
    EXPECT_EQ(backend.requests().back().method, "DELETE");
    EXPECT_EQ(backend.requests().back().target, "/admin/users/u1/sessions");
    EXPECT_EQ(call("admin", "adminRevokeSessions", {{"userId", "u1"}}), value(nullptr));  // revoked 0

    const std::pair<Json, client::Outcome> replies[] = {
        {{{"count", 3}}, value(3.0)},
        {{{"revoked", "2"}}, value(2.0)},
        {{{"revoked", -1}, {"sessions", 4}}, value(nullptr)},  // the first number decides
        {Json(), value(nullptr)},
    };
    for (const auto& [reply, outcome] : replies) {
        backend.answer("DELETE", "/admin/users/{}/sessions", Reply::json(reply));
        EXPECT_EQ(call("admin", "adminRevokeSessions", {{"userId", "u1"}}), outcome) << reply.dump();
    }
}

struct BodyCase {
    const char* name;
    BackendObject args;
    const char* method;
    Json body;  // null: no body sent
};

class BanAndMuteBodies : public MiscDispatch {
protected:
    void check(const char* function, const char* tail, const BodyCase& c) {
        backend.clear_requests();
        BackendObject args = c.args;
        args["userId"] = "u1";
        EXPECT_EQ(call("admin", function, args), value(nullptr)) << c.name;
        const auto sent = only_request();
        EXPECT_EQ(sent.method, c.method) << c.name;
        EXPECT_EQ(sent.target, std::string("/admin/users/u1/") + tail) << c.name;
        EXPECT_EQ(body_of(sent), c.body) << c.name;
    }
};

Json timed(std::int64_t duration_ms, std::optional<std::int64_t> hours, std::int64_t expiry, const char* expiry_key) {
    Json body{{"permanent", false},
              {"duration_ms", duration_ms},
              {"durationMs", duration_ms},
              {"expires_at", expiry},
              {"expiresAt", expiry},
              {expiry_key, expiry}};
    if (hours) body["duration_hours"] = body["durationHours"] = *hours;
    return body;
}

TEST_F(BanAndMuteBodies, Ban) {
    seed_user("u1");
    const auto ban = [](std::int64_t ms, std::optional<std::int64_t> hours, std::int64_t expiry) {
        return timed(ms, hours, expiry, "ban_expires_at");
    };
    const BodyCase cases[] = {
        {"only the user: permanent", {}, "POST", {{"permanent", true}}},
        {"a day", {{"durationHours", 24}}, "POST", ban(86'400'000, 24, kNow + 86'400'000)},
        {"a day, permanent", {{"durationHours", 24}, {"permanent", true}, {"reason", "spam"}}, "POST",
         {{"permanent", true}, {"reason", "spam"}}},
        {"a day, not permanent", {{"durationHours", 24.0}, {"permanent", false}}, "POST",
         ban(86'400'000, 24, kNow + 86'400'000)},
        {"negative hours", {{"durationHours", -3}}, "POST", ban(0, -3, kNow)},
        {"hours as text, rounded to whole ms", {{"durationHours", "0.0000001388889"}}, "POST", ban(1, 0, kNow + 1)},
        {"ms and a given expiry", {{"durationMs", 5000}, {"expiresAt", 1'700'000'000'000.0}}, "POST",
         ban(5000, std::nullopt, 1'700'000'000'000)},
        {"ms wins over hours", {{"durationMs", "5000.7"}, {"durationHours", 2.9}}, "POST", ban(5000, 2, kNow + 5000)},
        {"expiry alone is permanent", {{"expiresAt", 1'800'000'000'000.0}}, "POST", {{"permanent", true}}},
        {"unparsable duration counts as none", {{"durationMs", "soon"}}, "POST", {{"permanent", true}}},
        {"empty reason left out", {{"reason", ""}}, "POST", {{"permanent", true}}},
        {"flag as text bans", {{"banned", "false"}}, "POST", {{"permanent", true}}},
        {"true bans", {{"banned", true}, {"durationMs", 1000}, {"reason", "x"}}, "POST",
         [&] {
             Json b = ban(1000, std::nullopt, kNow + 1000);
             b["reason"] = "x";
             return b;
         }()},
        {"false lifts", {{"banned", false}, {"durationHours", 5}}, "DELETE", Json()},
    };
    for (const auto& c : cases) check("setBanned", "ban", c);
    seed([](fixtures::MiscBackendState& s) { EXPECT_EQ(s.world->users["u1"]["banned"], false); });
}

TEST_F(BanAndMuteBodies, Mute) {
    seed_user("u1");
    const auto mute = [](std::int64_t ms, std::int64_t hours) {
        return timed(ms, hours, kNow + ms, "mute_expires_at");
    };
    const BodyCase cases[] = {
        {"only the user: an hour", {}, "POST", mute(3'600'000, 1)},
        {"half an hour is raised to one", {{"durationHours", 0.5}}, "POST", mute(3'600'000, 1)},
        {"two and a half hours", {{"durationHours", 2.5}}, "POST", mute(9'000'000, 2)},
        {"hours as text", {{"durationHours", "3"}}, "POST", mute(10'800'000, 3)},
        {"unparsable hours count as one", {{"durationHours", "long"}}, "POST", mute(3'600'000, 1)},
        {"negative hours", {{"durationHours", -8}}, "POST", mute(3'600'000, 1)},
        {"permanent is ignored", {{"durationHours", 2}, {"permanent", true}}, "POST", mute(7'200'000, 2)},
        {"with a reason",
         {{"reason", "calm down"}},
         "POST",
         [&] {
             Json b = mute(3'600'000, 1);
             b["reason"] = "calm down";
             return b;
         }()},
        {"empty reason left out", {{"reason", ""}}, "POST", mute(3'600'000, 1)},
        {"flag as text mutes", {{"muted", "false"}}, "POST", mute(3'600'000, 1)},
        {"false lifts", {{"muted", false}}, "DELETE", Json()},
    };
    for (const auto& c : cases) check("setMuted", "mute", c);
}

TEST_F(MiscDispatch, BanReachesTheBackendState) {
    seed_user("u1");
    EXPECT_EQ(call("admin", "setBanned", {{"userId", "u1"}, {"durationHours", 1}}), value(nullptr));
    seed([](fixtures::MiscBackendState& s) {
        EXPECT_EQ(s.world->users["u1"]["banned"], true);
        EXPECT_EQ(s.world->users["u1"]["ban_expires_at"], kNow + 3'600'000);
    });
    EXPECT_EQ(call("admin", "setMuted", {{"userId", "ghost"}}), message("User not found"));
    // A malformed body is refused by the backend, which keeps serving.
    const auto refused = request(client::Method::Post, "/admin/users/u1/ban", Json{{"expires_at", "soon"}});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("400: ")) << refused.error();
    EXPECT_EQ(call("admin", "setBanned", {{"userId", "u1"}, {"banned", false}}), value(nullptr));
}

// The backend decides who is staff, not the window that hides the console: every staff function
// called with a normal account's session is refused and changes nothing.
TEST_F(MiscDispatch, EveryStaffFunctionIsRefusedToANormalAccount) {
    seed_user("u1");
    seed([](fixtures::MiscBackendState& s) {
        s.world->add_session("u1", "tok-u1");
        s.world->reports.push_back({{"id", "r1"}, {"message_id", "m1"}, {"reason", "spam"}, {"status", "pending"}});
    });
    client::set_session_token(*api, "tok-u1");
    const auto world = [&] {
        Json copy;
        seed([&](fixtures::MiscBackendState& s) {
            copy = {{"user", s.world->users["u1"]}, {"reports", s.world->reports}, {"sessions", s.world->sessions.size()}};
        });
        return copy;
    };
    const Json before = world();
    int staff_functions = 0;
    for (const auto& row : dispatch_misc::rows()) {
        const std::string name = row_name(row);
        if (!name.starts_with("admin:") && !name.starts_with("reports:admin")) continue;
        ++staff_functions;
        BackendObject args = kSampleArgs.at(name);
        if (name == "admin:setBanned" || name == "admin:setMuted") args["durationHours"] = BackendValue(24.0);
        backend.clear_requests();
        const auto outcome = call(std::string(row.module), std::string(row.function), args);
        EXPECT_FALSE(outcome && outcome->kind == BackendReply::Kind::Value) << name;
        const auto sent = backend.requests();
        ASSERT_FALSE(sent.empty()) << name;
        for (const auto& r : sent) EXPECT_TRUE(r.target.starts_with("/admin/")) << name << " " << r.target;
    }
    EXPECT_EQ(staff_functions, 9);
    EXPECT_EQ(world(), before);
    // The same calls with the admin's session are served.
    client::set_session_token(*api, "tok-admin");
    EXPECT_EQ(call("admin", "setRole", {{"userId", "u1"}, {"role", "moderator"}}), value(nullptr));
}

TEST(MiscClock, SystemClockIsMillisecondsSinceTheEpoch) {
    // 2020-09-13 in milliseconds; a seconds or microseconds clock would be far off.
    const std::int64_t now = client::system_now_ms();
    EXPECT_GT(now, 1'600'000'000'000);
    EXPECT_LT(now, 100'000'000'000'000);
}

}  // namespace
}  // namespace quorvane::testing
