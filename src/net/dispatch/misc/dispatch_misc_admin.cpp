// The report and admin functions of the bots, reports and admin dispatcher.
#include <algorithm>
#include <utility>

#include "records/admin_records.hpp"
#include "net/dispatch/misc/dispatch_misc.hpp"
#include "records/value/json_readers.hpp"
#include "records/report_bot_records.hpp"
#include "records/value/value_readers.hpp"
#include "util/shell_text.hpp"

namespace quorvane::dispatch_misc {

using api::BackendArray;
using api::BackendObject;
using api::BackendValue;
using api::RestValue;
using client::Method;

namespace {

constexpr double kHourMs = 3'600'000.0;

Result failed(std::string text) { return std::unexpected(Stop::failed(std::move(text))); }

std::string user_path(const Context& cx, std::string_view tail = {}) {
    return "/admin/users/" + client::path_segment(arg_text(cx.args, "userId")) + std::string(tail);
}

// A report's status as the staff console names it, and the action that settles it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> status_actions{{
    {"ban", "ban_author"},
    {"ban_author", "ban_author"},
    {"delete", "delete_message"},
    {"delete_message", "delete_message"},
    {"actioned", "delete_message"},
    {"dismiss", "dismiss"},
    {"dismissed", "dismiss"},
}};

std::string action_for_status(const std::string& status) {
    for (const auto& [name, action] : status_actions)
        if (name == status) return std::string(action);
    return status;  // any other status is sent as the action; an empty one gives none
}

void add_reason(RestValue& body, const BackendObject& args) {
    auto reason = arg_optional_text(args, "reason");
    if (reason && !reason->empty()) body["reason"] = std::move(*reason);
}

// The ban expiry: `expiresAt` as given (not checked against the clock), else now + duration.
std::optional<double> resolve_ban_expiry(std::optional<double> expires_at, std::optional<double> duration_ms,
                                         std::int64_t now_ms) {
    if (expires_at) return expires_at;
    if (duration_ms) return static_cast<double>(now_ms) + *duration_ms;
    return std::nullopt;
}

RestValue ban_body(const BackendObject& args, std::int64_t now_ms) {
    const std::optional<double> hours = arg_number(args, "durationHours");
    std::optional<double> duration = arg_number(args, "durationMs");
    if (!duration && hours) duration = api::round_half_away(std::max(*hours, 0.0) * kHourMs);
    const bool permanent = !duration || arg_flag(args, "permanent").value_or(false);

    RestValue body = RestValue::object();
    if (permanent) {
        body["permanent"] = true;
    } else {
        body["permanent"] = false;
        body["duration_ms"] = body["durationMs"] = api::saturating_i64(*duration);
        if (hours) body["duration_hours"] = body["durationHours"] = api::saturating_i64(*hours);
        if (auto expiry = resolve_ban_expiry(arg_number(args, "expiresAt"), duration, now_ms)) {
            const std::int64_t at = api::saturating_i64(*expiry);
            body["expires_at"] = body["expiresAt"] = body["ban_expires_at"] = at;
        }
    }
    add_reason(body, args);
    return body;
}

RestValue mute_body(const BackendObject& args, std::int64_t now_ms) {
    double hours = 1.0;
    if (auto given = arg_number(args, "durationHours"))
        hours = *given >= 1.0 ? *given : 1.0;  // also raises a value that is not a number to 1
    const std::int64_t duration = api::saturating_i64(api::round_half_away(hours * kHourMs));
    const std::int64_t expiry = api::saturating_i64(static_cast<double>(now_ms) + static_cast<double>(duration));

    RestValue body = RestValue::object();
    body["permanent"] = false;
    body["duration_ms"] = body["durationMs"] = duration;
    body["duration_hours"] = body["durationHours"] = api::saturating_i64(hours);
    body["expires_at"] = body["expiresAt"] = body["mute_expires_at"] = expiry;
    add_reason(body, args);
    return body;
}

}  // namespace

// --- reports

runtime::Task<Result> reports_report_message(Context cx) {
    RestValue body{{"messageId", arg_text(cx.args, "messageId")},
                   {"reason", arg_text(cx.args, "reason")},
                   {"messageBody", arg_text(cx.args, "messageBody")}};
    auto reply = co_await client::send_request(cx.client, Method::Post, "/reports", std::move(body));
    if (!reply) co_return failed(std::move(reply.error()));
    co_return BackendValue();
}

runtime::Task<Result> reports_admin_list(Context cx) {
    std::string path = "/admin/reports";
    const auto status = arg_optional_text(cx.args, "status");
    if (status && !status->empty()) path += "?status=" + util::percent_encode(*status);
    auto reply = co_await client::send_request(cx.client, Method::Get, path);
    if (!reply) co_return failed(std::move(reply.error()));
    BackendArray reports;
    for (const RestValue& entry : api::json_first_array(*reply, {"reports", "items", "data"}))
        reports.push_back(api::reshape_report(entry));
    co_return BackendValue(std::move(reports));
}

runtime::Task<Result> reports_admin_resolve(Context cx) {
    std::string action = arg_optional_text(cx.args, "action").value_or(std::string());
    if (action.empty()) action = action_for_status(arg_text(cx.args, "status"));
    const std::string report_id = arg_text(cx.args, "reportId");
    if (report_id.empty() || action.empty())
        co_return std::unexpected(Stop::message("Report id and action required"));

    RestValue body{{"action", action}};
    const auto note = arg_optional_text(cx.args, "reviewNote");
    if (note && !note->empty()) body["review_note"] = *note;
    const std::string path = "/admin/reports/" + client::path_segment(report_id) + "/resolve";
    auto reply = co_await client::send_request(cx.client, Method::Post, path, std::move(body));
    if (!reply) co_return failed(std::move(reply.error()));
    co_return BackendValue();
}

// --- admin

runtime::Task<Result> admin_stats(Context cx) {
    auto reply = co_await client::send_request(cx.client, Method::Get, "/admin/stats");
    if (!reply) co_return failed(std::move(reply.error()));
    const RestValue* stats = api::rest_member(*reply, "stats");
    const RestValue& source = stats && stats->is_object() ? *stats : *reply;
    BackendObject out;
    out["totalUsers"] = api::json_first_number(source, {"total_users", "totalUsers", "users", "user_count"});
    out["online"] = api::json_first_number(source, {"online", "online_users", "onlineUsers"});
    out["banned"] = api::json_first_number(source, {"banned", "banned_users", "bannedUsers"});
    out["staff"] = api::json_first_number(source, {"staff", "staff_count", "staffCount"});
    out["bots"] = api::json_first_number(source, {"bots", "bot_count", "botCount"});
    out["servers"] = api::json_first_number(source, {"servers", "server_count", "serverCount"});
    co_return BackendValue(std::move(out));
}

runtime::Task<Result> admin_list_users(Context cx) {
    // Backends that reject the limit still answer the plain list; the first error is dropped.
    auto reply = co_await client::send_request(cx.client, Method::Get, "/admin/users?limit=500");
    if (!reply) {
        auto plain = co_await client::send_request(cx.client, Method::Get, "/admin/users");
        if (!plain) co_return failed(std::move(plain.error()));
        reply = std::move(plain);
    }
    BackendArray users;
    for (const RestValue& entry : api::json_first_array(*reply, {"users", "items", "data"}))
        if (api::keep_in_admin_list(entry)) users.push_back(api::reshape_admin_user(entry));
    co_return BackendValue(std::move(users));
}

runtime::Task<Result> admin_user_detail(Context cx) {
    auto reply = co_await client::send_request(cx.client, Method::Get, user_path(cx));
    if (!reply) co_return failed(std::move(reply.error()));
    const RestValue* user = api::rest_member(*reply, "user");
    const RestValue& entry = user && user->is_object() ? *user : *reply;
    co_return api::reshape_user_detail(cx.client->base_url, entry, cx.clock());
}

runtime::Task<Result> admin_set_role(Context cx) {
    RestValue body{{"role", arg_text(cx.args, "role")}};
    auto reply = co_await client::send_request(cx.client, Method::Patch, user_path(cx, "/role"), std::move(body));
    if (!reply) co_return failed(std::move(reply.error()));
    co_return BackendValue();
}

runtime::Task<Result> admin_set_banned(Context cx) {
    // Only the Boolean false lifts a ban; a missing or mistyped flag bans.
    const bool lift = arg_flag(cx.args, "banned") == false;
    std::optional<RestValue> body;
    if (!lift) body = ban_body(cx.args, cx.clock());
    auto reply = co_await client::send_request(cx.client, lift ? Method::Delete : Method::Post, user_path(cx, "/ban"),
                                               std::move(body));
    if (!reply) co_return failed(std::move(reply.error()));
    co_return BackendValue();
}

runtime::Task<Result> admin_set_muted(Context cx) {
    const bool lift = arg_flag(cx.args, "muted") == false;
    std::optional<RestValue> body;
    if (!lift) body = mute_body(cx.args, cx.clock());
    auto reply = co_await client::send_request(cx.client, lift ? Method::Delete : Method::Post,
                                               user_path(cx, "/mute"), std::move(body));
    if (!reply) co_return failed(std::move(reply.error()));
    co_return BackendValue();
}

runtime::Task<Result> admin_revoke_sessions(Context cx) {
    auto reply = co_await client::send_request(cx.client, Method::Delete, user_path(cx, "/sessions"));
    if (!reply) co_return failed(std::move(reply.error()));
    const double revoked = api::json_first_number(*reply, {"revoked", "count", "sessions"});
    co_return revoked > 0 ? BackendValue(revoked) : BackendValue();
}

}  // namespace quorvane::dispatch_misc
