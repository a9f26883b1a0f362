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

using namespace dispatch;

namespace {

constexpr double kHourMs = 3'600'000.0;

std::string user_path(const Call& c, std::string_view tail = {}) {
    return "/admin/users/" + client::path_segment(c.args().text("userId")) + std::string(tail);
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

void add_reason(RestValue& body, const Args& args) {
    auto reason = args.maybe_text("reason");
    if (reason && !reason->empty()) body["reason"] = std::move(*reason);
}

// The ban expiry: `expiresAt` as given (not checked against the clock), else now + duration.
std::optional<double> resolve_ban_expiry(std::optional<double> expires_at, std::optional<double> duration_ms,
                                         std::int64_t now_ms) {
    if (expires_at) return expires_at;
    if (duration_ms) return static_cast<double>(now_ms) + *duration_ms;
    return std::nullopt;
}

RestValue ban_body(const Args& args, std::int64_t now_ms) {
    const std::optional<double> hours = args.number_or_text("durationHours");
    std::optional<double> duration = args.number_or_text("durationMs");
    if (!duration && hours) duration = api::round_half_away(std::max(*hours, 0.0) * kHourMs);
    const bool permanent = !duration || args.flag("permanent").value_or(false);

    RestValue body = RestValue::object();
    if (permanent) {
        body["permanent"] = true;
    } else {
        body["permanent"] = false;
        body["duration_ms"] = body["durationMs"] = api::saturating_i64(*duration);
        if (hours) body["duration_hours"] = body["durationHours"] = api::saturating_i64(*hours);
        if (auto expiry = resolve_ban_expiry(args.number_or_text("expiresAt"), duration, now_ms)) {
            const std::int64_t at = api::saturating_i64(*expiry);
            body["expires_at"] = body["expiresAt"] = body["ban_expires_at"] = at;
        }
    }
    add_reason(body, args);
    return body;
}

RestValue mute_body(const Args& args, std::int64_t now_ms) {
    double hours = 1.0;
    if (auto given = args.number_or_text("durationHours"))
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

runtime::Task<Outcome> reports_report_message(Call& c) {
    RestValue body{{"messageId", c.args().text("messageId")},
                   {"reason", c.args().text("reason")},
                   {"messageBody", c.args().text("messageBody")}};
    auto reply = co_await c.send(Method::Post, "/reports", std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok();
}

runtime::Task<Outcome> reports_admin_list(Call& c) {
    std::string path = "/admin/reports";
    const auto status = c.args().maybe_text("status");
    if (status && !status->empty()) path += "?status=" + util::percent_encode(*status);
    auto reply = co_await c.send(Method::Get, path);
    if (!reply) co_return c.fail(std::move(reply.error()));
    BackendArray reports;
    for (const RestValue& entry : api::json_first_array(*reply, {"reports", "items", "data"}))
        if (entry.is_object()) reports.push_back(api::reshape_report(entry));
    co_return ok(std::move(reports));
}

runtime::Task<Outcome> reports_admin_resolve(Call& c) {
    std::string action = c.args().maybe_text("action").value_or(std::string());
    if (action.empty()) action = action_for_status(c.args().text("status"));
    const std::string report_id = c.args().text("reportId");
    if (report_id.empty() || action.empty())
        co_return (message("Report id and action required"));

    RestValue body{{"action", action}};
    const auto note = c.args().maybe_text("reviewNote");
    if (note && !note->empty()) body["review_note"] = *note;
    const std::string path = "/admin/reports/" + client::path_segment(report_id) + "/resolve";
    auto reply = co_await c.send(Method::Post, path, std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok();
}

// --- admin

runtime::Task<Outcome> admin_stats(Call& c) {
    auto reply = co_await c.send(Method::Get, "/admin/stats");
    if (!reply) co_return c.fail(std::move(reply.error()));
    const RestValue* stats = api::rest_member(*reply, "stats");
    const RestValue& source = stats && stats->is_object() ? *stats : *reply;
    BackendObject out;
    out["totalUsers"] = api::json_first_number(source, {"total_users", "totalUsers", "users", "user_count"});
    out["online"] = api::json_first_number(source, {"online", "online_users", "onlineUsers"});
    out["banned"] = api::json_first_number(source, {"banned", "banned_users", "bannedUsers"});
    out["staff"] = api::json_first_number(source, {"staff", "staff_count", "staffCount"});
    out["bots"] = api::json_first_number(source, {"bots", "bot_count", "botCount"});
    out["servers"] = api::json_first_number(source, {"servers", "server_count", "serverCount"});
    co_return ok(std::move(out));
}

runtime::Task<Outcome> admin_list_users(Call& c) {
    // Backends that reject the limit still answer the plain list; the first error is dropped.
    auto reply = co_await c.send(Method::Get, "/admin/users?limit=500");
    if (!reply) {
        if (auto ended = c.settle(std::move(reply.error()), Role::Lookup)) co_return std::move(*ended);
        auto plain = co_await c.send(Method::Get, "/admin/users");
        if (!plain) co_return c.fail(std::move(plain.error()));
        reply = std::move(plain);
    }
    BackendArray users;
    for (const RestValue& entry : api::json_first_array(*reply, {"users", "items", "data"}))
        if (entry.is_object() && api::keep_in_admin_list(entry)) users.push_back(api::reshape_admin_user(entry));
    co_return ok(std::move(users));
}

runtime::Task<Outcome> admin_user_detail(Call& c) {
    auto reply = co_await c.send(Method::Get, user_path(c));
    if (!reply) co_return c.fail(std::move(reply.error()));
    const RestValue* user = api::rest_member(*reply, "user");
    const RestValue& entry = user && user->is_object() ? *user : *reply;
    co_return ok(api::reshape_user_detail(c.base_url(), entry, c.now_ms()));
}

runtime::Task<Outcome> admin_set_role(Call& c) {
    RestValue body{{"role", c.args().text("role")}};
    auto reply = co_await c.send(Method::Patch, user_path(c, "/role"), std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok();
}

runtime::Task<Outcome> admin_set_banned(Call& c) {
    // Only the Boolean false lifts a ban; a missing or mistyped flag bans.
    const bool lift = c.args().flag("banned") == false;
    std::optional<RestValue> body;
    if (!lift) body = ban_body(c.args(), c.now_ms());
    auto reply = co_await c.send(lift ? Method::Delete : Method::Post, user_path(c, "/ban"),
                                               std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok();
}

runtime::Task<Outcome> admin_set_muted(Call& c) {
    const bool lift = c.args().flag("muted") == false;
    std::optional<RestValue> body;
    if (!lift) body = mute_body(c.args(), c.now_ms());
    auto reply = co_await c.send(lift ? Method::Delete : Method::Post,
                                               user_path(c, "/mute"), std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok();
}

runtime::Task<Outcome> admin_revoke_sessions(Call& c) {
    auto reply = co_await c.send(Method::Delete, user_path(c, "/sessions"));
    if (!reply) co_return c.fail(std::move(reply.error()));
    const double revoked = api::json_first_number(*reply, {"revoked", "count", "sessions"});
    co_return ok(revoked > 0 ? BackendValue(revoked) : BackendValue());
}

}  // namespace quorvane::dispatch_misc
