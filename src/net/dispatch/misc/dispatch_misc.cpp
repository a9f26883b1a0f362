// The bots, reports and admin dispatcher: its table and the bot functions.
#include "net/dispatch/misc/dispatch_misc.hpp"

#include <algorithm>

#include "records/value/json_readers.hpp"
#include "records/report_bot_records.hpp"
#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::dispatch_misc {

using namespace dispatch;

namespace {

// A long run of ASCII letters and digits is a bot id rather than a username.
bool looks_like_bot_id(std::string_view target) {
    // Both conditions must hold. "music_helper_for_everyone" has 25 characters but its underscores
    // make it a username, and "helper42" is too short for an id. The ranges are spelled out so
    // that the result does not depend on the locale.
    return target.size() >= 20 &&
           std::ranges::all_of(target, [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

}  // namespace

// --- bots

runtime::Task<Outcome> bots_list_mine(Call& c) {
    auto reply = co_await c.send(Method::Get, "/bots/mine");
    if (!reply) co_return c.fail(std::move(reply.error()));
    BackendArray bots;
    // The list is accepted under any of three names, and entries that are not objects are skipped.
    for (const RestValue& entry : api::json_first_array(*reply, {"bots", "items", "data"}))
        if (entry.is_object()) bots.push_back(api::reshape_bot(entry));
    co_return ok(std::move(bots));
}

runtime::Task<Outcome> bots_create(Call& c) {
    const std::string name = c.args().text("name");
    std::string username = api::bot_username_from_name(name);
    // The length test is on the derived username, not on the typed name, and counts Unicode
    // scalars rather than bytes. It comes before the request, so a name that yields a single
    // character is refused without asking the server.
    if (text::scalar_count(username) < 2) co_return (message("Bot needs a name (min 2 chars)"));

    // Both strings are copied, not moved, because the answer below needs them again.
    RestValue body{{"username", username}, {"display_name", name}};
    auto reply = co_await c.send(Method::Post, "/bots", std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    std::string returned = api::value_get_string(*reply, "username");
    BackendObject out;
    out["botId"] = api::json_first_string(*reply, {"id", "bot_id", "botId"});
    out["token"] = api::value_get_string(*reply, "token");
    // The server's spelling wins over the derived one. If "helper" was sent and "helper2" comes
    // back, the answer says "helper2"; without a username in the reply it stays "helper".
    out["username"] = returned.empty() ? std::move(username) : std::move(returned);
    out["displayName"] = name;
    co_return ok(std::move(out));
}

// botId is not checked here: the table row lists it as required, together with the message for it.
// The same holds for regenerateToken.
runtime::Task<Outcome> bots_destroy(Call& c) {
    const std::string path = "/bots/" + client::path_segment(c.args().text("botId"));
    auto reply = co_await c.send(Method::Delete, path);
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok();
}

runtime::Task<Outcome> bots_regenerate_token(Call& c) {
    const std::string path = "/bots/" + client::path_segment(c.args().text("botId")) + "/regenerate-token";
    auto reply = co_await c.send(Method::Post, path);
    if (!reply) co_return c.fail(std::move(reply.error()));
    // Only the new token is passed on; the rest of the reply is dropped.
    co_return ok(BackendObject{{"token", api::value_get_string(*reply, "token")}});
}

runtime::Task<Outcome> bots_invite_to_server(Call& c) {
    const std::string server_id = c.args().text("serverId");
    // Trimmed before the test, so a name made of blanks gets the message below instead of a search
    // for nothing.
    const std::string target(text::trim(c.args().text("botUsername")));
    if (target.empty()) co_return (message("Bot username required"));

    // The lookup runs in both forms; an id is used as typed whatever the list holds.
    auto list = co_await c.send(Method::Get, "/bots/mine");
    std::string bot_id;
    if (looks_like_bot_id(target)) {
        bot_id = target;
    } else {
        // The list's failure matters only in this branch, because an id needs nothing from the
        // list. Role::Lookup marks it as the lookup, apart from the failure of the invite itself.
        if (!list) co_return c.fail(std::move(list.error()), Role::Lookup);
        // Both sides are lowered, so "HelperBot" finds "helperbot"; letters outside ASCII must
        // match exactly.
        const std::string wanted = text::ascii_lower(target);
        for (const RestValue& entry : api::json_first_array(*list, {"bots", "items", "data"})) {
            if (text::ascii_lower(api::value_get_string(entry, "username")) != wanted) continue;
            bot_id = api::json_first_string(entry, {"id", "bot_id", "botId"});
            // A match without an id does not end the search; a later entry of the same username
            // may still supply one.
            if (!bot_id.empty()) break;
        }
        if (bot_id.empty()) co_return (message("Bot @" + target + " not found in your bots"));
    }

    const std::string path = "/bots/" + client::path_segment(bot_id) + "/invite";
    // Built before the await (g++ 12 rule 2, docs/toolchain.md).
    RestValue body{{"serverId", server_id}};
    auto reply = co_await c.send(Method::Post, path, std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    // Answers with the id actually used, which tells a caller who typed a username what it
    // resolved to. The move is possible because the path was built from bot_id earlier.
    co_return ok(std::move(bot_id));
}

namespace {

using namespace dispatch::letters;
// Used by the inviteToServer row alone, the one function here that passes Role::Lookup in this
// file.
constexpr auto M = OnFailure::TextAsMessage;

// Shared by destroy and regenerateToken, as user_id is by four admin rows, so each message is
// written once.
constexpr Requires bot_id{{"botId"}, "Bot id required"};
constexpr Requires user_id{{"userId"}, "User id required"};

// Every failed request goes through the server's message of a 4xx refusal, except the bot
// lookup of inviteToServer (its text becomes the message) and the first try of
// admin:listUsers (dropped: the plain list is asked next).
constexpr auto table = std::to_array<Row>({
    {"bots", "listMine", C, X, {}, &bots_list_mine},
    {"bots", "create", C, X, {}, &bots_create},
    {"bots", "destroy", C, X, bot_id, &bots_destroy},
    {"bots", "regenerateToken", C, X, bot_id, &bots_regenerate_token},
    {"bots", "inviteToServer", C, M, {{"serverId", "botUsername"}, "Server and bot username required"},
     &bots_invite_to_server},
    {"reports", "reportMessage", C, X, {{"messageId", "reason"}, "Message and reason required"},
     &reports_report_message},
    {"reports", "adminListReports", C, X, {}, &reports_admin_list},
    {"reports", "adminResolveReport", C, X, {}, &reports_admin_resolve},
    {"admin", "adminStats", C, X, {}, &admin_stats},
    {"admin", "listUsers", C, A, {}, &admin_list_users},
    {"admin", "adminUserDetail", C, X, user_id, &admin_user_detail},
    {"admin", "setRole", C, X, {{"userId", "role"}, "User id and role required"}, &admin_set_role},
    {"admin", "setBanned", C, X, user_id, &admin_set_banned},
    {"admin", "setMuted", C, X, user_id, &admin_set_muted},
    {"admin", "adminRevokeSessions", C, X, user_id, &admin_revoke_sessions},
});
// Checked while compiling: a malformed row breaks the build, not a call.
static_assert(well_formed(table));

// One text for each module named in the table; a module added there needs its entry here too.
constexpr auto not_served = std::to_array<NotServed>({
    {"bots", "Bots not available yet"},
    {"reports", "Reports not available yet"},
    {"admin", "Admin action not available yet"},
});

}  // namespace

// Both spans view constants with static storage and so never dangle.
std::span<const dispatch::Row> rows() { return table; }
std::span<const dispatch::NotServed> modules() { return not_served; }

// Hands not_served to run beside the table, so the module texts travel with each call.
Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function, BackendObject args) {
    return dispatch::run(table, std::move(client), std::move(module), std::move(function), std::move(args),
                         not_served);
}

}  // namespace quorvane::dispatch_misc
