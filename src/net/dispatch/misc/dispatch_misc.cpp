// The bots, reports and admin dispatcher: the frame, its tables, and the bot functions.
#include "net/dispatch/misc/dispatch_misc.hpp"

#include <algorithm>
#include <chrono>

#include "records/value/json_readers.hpp"
#include "records/report_bot_records.hpp"
#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::dispatch_misc {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;
using api::RestValue;
using client::Method;

namespace {

constexpr std::array modules{
    ModuleRow{"bots", "Bots not available yet"},
    ModuleRow{"reports", "Reports not available yet"},
    ModuleRow{"admin", "Admin action not available yet"},
};

// Every failed request goes through the server's message of a 4xx refusal, except the bot
// lookup of inviteToServer. The first request of admin:listUsers and the id-form lookup of
// inviteToServer settle their own failures inside their functions.
constexpr std::array functions{
    FunctionRow{"bots", "listMine", {}, {}, OnFailure::Clean, &bots_list_mine},
    FunctionRow{"bots", "create", {}, {}, OnFailure::Clean, &bots_create},
    FunctionRow{"bots", "destroy", {"botId"}, "Bot id required", OnFailure::Clean, &bots_destroy},
    FunctionRow{"bots", "regenerateToken", {"botId"}, "Bot id required", OnFailure::Clean, &bots_regenerate_token},
    FunctionRow{"bots", "inviteToServer", {"serverId", "botUsername"}, "Server and bot username required",
                OnFailure::LookupMessage, &bots_invite_to_server},
    FunctionRow{"reports", "reportMessage", {"messageId", "reason"}, "Message and reason required", OnFailure::Clean,
                &reports_report_message},
    FunctionRow{"reports", "adminListReports", {}, {}, OnFailure::Clean, &reports_admin_list},
    FunctionRow{"reports", "adminResolveReport", {}, {}, OnFailure::Clean, &reports_admin_resolve},
    FunctionRow{"admin", "adminStats", {}, {}, OnFailure::Clean, &admin_stats},
    FunctionRow{"admin", "listUsers", {}, {}, OnFailure::Clean, &admin_list_users},
    FunctionRow{"admin", "adminUserDetail", {"userId"}, "User id required", OnFailure::Clean, &admin_user_detail},
    FunctionRow{"admin", "setRole", {"userId", "role"}, "User id and role required", OnFailure::Clean,
                &admin_set_role},
    FunctionRow{"admin", "setBanned", {"userId"}, "User id required", OnFailure::Clean, &admin_set_banned},
    FunctionRow{"admin", "setMuted", {"userId"}, "User id required", OnFailure::Clean, &admin_set_muted},
    FunctionRow{"admin", "adminRevokeSessions", {"userId"}, "User id required", OnFailure::Clean,
                &admin_revoke_sessions},
};

client::Outcome settle(const FunctionRow& row, Stop stop) {
    if (stop.kind == Stop::Kind::Message) return BackendReply::error_message(std::move(stop.text));
    if (row.on_failure == OnFailure::LookupMessage && stop.in_lookup)
        return BackendReply::error_message(std::move(stop.text));
    return api::rest_error_outcome(std::move(stop.text));
}

Result failed(std::string text, bool in_lookup = false) {
    return std::unexpected(Stop::failed(std::move(text), in_lookup));
}

// A long run of ASCII letters and digits is a bot id rather than a username.
bool looks_like_bot_id(std::string_view target) {
    return target.size() >= 20 &&
           std::ranges::all_of(target, [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

}  // namespace

std::span<const ModuleRow> module_table() { return modules; }
std::span<const FunctionRow> function_table() { return functions; }

std::int64_t system_now_ms() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return std::max<std::int64_t>(ms, 0);
}

std::optional<bool> arg_flag(const BackendObject& args, std::string_view key) {
    const auto it = args.find(key);
    if (it == args.end()) return std::nullopt;
    if (const bool* b = it->second.as_bool()) return *b;
    return std::nullopt;
}

std::optional<double> arg_number(const BackendObject& args, std::string_view key) {
    const auto it = args.find(key);
    if (it == args.end()) return std::nullopt;
    if (const auto* i = it->second.as_int64()) return static_cast<double>(*i);
    if (const auto* d = it->second.as_float64()) return *d;
    if (const auto* s = it->second.as_string()) return api::parse_float(*s);
    return std::nullopt;
}

runtime::Task<client::Outcome> dispatch_with_clock(client::ApiHandle client, std::string module, std::string function,
                                                   BackendObject args, Clock clock) {
    const auto mod = std::ranges::find(modules, std::string_view(module), &ModuleRow::module);
    if (mod == modules.end()) co_return client::unknown_function(module, function);
    const auto row = std::ranges::find_if(
        functions, [&](const FunctionRow& r) { return r.module == module && r.function == function; });
    if (row == functions.end()) co_return BackendReply::error_message(std::string(mod->not_served));
    for (std::string_view key : row->required)
        if (!key.empty() && arg_text(args, key).empty()) co_return BackendReply::error_message(std::string(row->missing));

    auto task = row->run(Context{std::move(client), std::move(args), clock});
    auto result = co_await std::move(task);
    if (result) co_return BackendReply::ok(std::move(*result));
    co_return settle(*row, std::move(result.error()));
}

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        BackendObject args) {
    auto task = dispatch_with_clock(std::move(client), std::move(module), std::move(function), std::move(args),
                                    &system_now_ms);
    auto outcome = co_await std::move(task);
    co_return outcome;
}

// --- bots

runtime::Task<Result> bots_list_mine(Context cx) {
    auto reply = co_await client::send_request(cx.client, Method::Get, "/bots/mine");
    if (!reply) co_return failed(std::move(reply.error()));
    BackendArray bots;
    for (const RestValue& entry : api::json_first_array(*reply, {"bots", "items", "data"}))
        bots.push_back(api::reshape_bot(entry));
    co_return BackendValue(std::move(bots));
}

runtime::Task<Result> bots_create(Context cx) {
    const std::string name = arg_text(cx.args, "name");
    std::string username = api::bot_username_from_name(name);
    if (text::scalar_count(username) < 2) co_return std::unexpected(Stop::message("Bot needs a name (min 2 chars)"));

    RestValue body{{"username", username}, {"display_name", name}};
    auto reply = co_await client::send_request(cx.client, Method::Post, "/bots", std::move(body));
    if (!reply) co_return failed(std::move(reply.error()));
    std::string returned = api::value_get_string(*reply, "username");
    BackendObject out;
    out["botId"] = api::json_first_string(*reply, {"id", "bot_id", "botId"});
    out["token"] = api::value_get_string(*reply, "token");
    out["username"] = returned.empty() ? std::move(username) : std::move(returned);
    out["displayName"] = name;
    co_return BackendValue(std::move(out));
}

runtime::Task<Result> bots_destroy(Context cx) {
    const std::string path = "/bots/" + client::path_segment(arg_text(cx.args, "botId"));
    auto reply = co_await client::send_request(cx.client, Method::Delete, path);
    if (!reply) co_return failed(std::move(reply.error()));
    co_return BackendValue();
}

runtime::Task<Result> bots_regenerate_token(Context cx) {
    const std::string path = "/bots/" + client::path_segment(arg_text(cx.args, "botId")) + "/regenerate-token";
    auto reply = co_await client::send_request(cx.client, Method::Post, path);
    if (!reply) co_return failed(std::move(reply.error()));
    co_return BackendValue(BackendObject{{"token", api::value_get_string(*reply, "token")}});
}

runtime::Task<Result> bots_invite_to_server(Context cx) {
    const std::string server_id = arg_text(cx.args, "serverId");
    const std::string target(text::trim(arg_text(cx.args, "botUsername")));
    if (target.empty()) co_return std::unexpected(Stop::message("Bot username required"));

    // The lookup runs in both forms; an id is used as typed whatever the list holds.
    auto list = co_await client::send_request(cx.client, Method::Get, "/bots/mine");
    std::string bot_id;
    if (looks_like_bot_id(target)) {
        bot_id = target;
    } else {
        if (!list) co_return failed(std::move(list.error()), true);
        const std::string wanted = text::ascii_lower(target);
        for (const RestValue& entry : api::json_first_array(*list, {"bots", "items", "data"})) {
            if (text::ascii_lower(api::value_get_string(entry, "username")) != wanted) continue;
            bot_id = api::json_first_string(entry, {"id", "bot_id", "botId"});
            if (!bot_id.empty()) break;
        }
        if (bot_id.empty()) co_return std::unexpected(Stop::message("Bot @" + target + " not found in your bots"));
    }

    const std::string path = "/bots/" + client::path_segment(bot_id) + "/invite";
    // Built before the await: g++ 12 rejects a braced list inside a co_await expression.
    RestValue body{{"serverId", server_id}};
    auto reply = co_await client::send_request(cx.client, Method::Post, path, std::move(body));
    if (!reply) co_return failed(std::move(reply.error()));
    co_return BackendValue(std::move(bot_id));
}

}  // namespace quorvane::dispatch_misc
