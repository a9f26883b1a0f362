#include "tasks/admin_tasks.hpp"

#include "records/value/convex_parse.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::tasks {

namespace {

using api::BackendReply;
using api::BackendValue;

// The console's functions name their user `userId`, as the dispatcher reads it.
Args user_args(const std::string& token, const std::string& user_id) {
    return with(session_args(token), "userId", user_id);
}

std::optional<std::string> cleaned(const client::Outcome& outcome) { return outcome_error(outcome, Cleaning::Cleaned); }

AdminMsg admin(auto m) { return AdminMsg{std::move(m)}; }

// The reply of a bot creation or token renewal: an object, read by the caller; every error but
// the last is cleaned.
std::expected<api::BackendObject, std::string> reply_object(client::Outcome outcome) {
    if (!outcome) return std::unexpected(convex_parse::clean_error(outcome.error().text));
    BackendReply& reply = *outcome;
    switch (reply.kind) {
        case BackendReply::Kind::ErrorMessage: return std::unexpected(convex_parse::clean_error(reply.message));
        case BackendReply::Kind::ErrorData:
            return std::unexpected(convex_parse::clean_error(api::debug_string(reply.value)));
        case BackendReply::Kind::Value: break;
    }
    if (auto* object = reply.value.as_object()) return std::move(*object);
    return std::unexpected(std::string("Unexpected response"));
}

std::string text_at(const api::BackendObject& object, std::string_view key) {
    const BackendValue* v = api::value_field(object, key);
    const std::string* s = v ? v->as_string() : nullptr;
    return s ? *s : std::string();
}

}  // namespace

Args restriction_args(const job::SetUserRestriction& j) {
    const bool ban = j.kind == job::SetUserRestriction::Kind::Ban;
    Args args = with(user_args(j.token, j.user_id), ban ? "banned" : "muted", j.on);
    if (!j.on) return args;  // lifting sends nothing more, whatever the length and reason
    if (ban) {
        const bool timed = j.hours && *j.hours > 0;
        if (timed) args = with(std::move(args), "durationHours", static_cast<double>(*j.hours));
        args = with(std::move(args), "permanent", !timed);
    } else if (j.hours) {
        args = with(std::move(args), "durationHours", static_cast<double>(*j.hours));
    }
    if (!j.reason.empty()) args = with(std::move(args), "reason", j.reason);
    return args;
}

runtime::Task<StateMsg> task_admin_admin_stats(job::LoadAdminStats j) {
    auto pending = query(std::move(j.client), "admin:adminStats", session_args(j.token));
    client::Outcome outcome = co_await std::move(pending);
    msg::AdminStatsLoaded loaded{std::unexpected(std::string("Could not read admin stats"))};
    if (!outcome) {
        loaded.result = std::unexpected(convex_parse::clean_error(outcome.error().text));
    } else if (auto stats = api::decode_admin_stats(*outcome)) {
        loaded.result = *stats;
    }
    co_return admin(std::move(loaded));
}

runtime::Task<StateMsg> task_admin_admin_user_detail(job::LoadAdminUser j) {
    auto pending = query(std::move(j.client), "admin:adminUserDetail", user_args(j.token, j.user_id));
    client::Outcome outcome = co_await std::move(pending);
    msg::AdminUserLoaded loaded;
    if (outcome) loaded.user = api::decode_admin_user_info(*outcome);
    co_return admin(std::move(loaded));
}

runtime::Task<StateMsg> task_admin_set_role(job::SetUserRole j) {
    Args args = with(user_args(j.token, j.user_id), "role", j.role);
    auto pending = mutation(std::move(j.client), "admin:setRole", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    co_return admin(msg::AdminRoleSet{cleaned(outcome)});
}

runtime::Task<StateMsg> task_admin_set_restriction(job::SetUserRestriction j) {
    const bool ban = j.kind == job::SetUserRestriction::Kind::Ban;
    Args args = restriction_args(j);
    auto pending = mutation(std::move(j.client), ban ? "admin:setBanned" : "admin:setMuted", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    std::optional<std::string> error = outcome_error(outcome, Cleaning::AsIs);
    if (!error) {
        if (ban) co_return admin(msg::AdminBanDone{});
        co_return admin(msg::AdminMuteDone{});
    }
    if (ban) co_return admin(msg::AdminBanFailed{std::move(*error), std::move(j.snapshot), std::move(j.applied)});
    co_return admin(msg::AdminMuteFailed{std::move(*error), std::move(j.snapshot), std::move(j.applied)});
}

runtime::Task<StateMsg> task_admin_admin_revoke_sessions(job::RevokeUserSessions j) {
    auto pending = mutation(std::move(j.client), "admin:adminRevokeSessions", user_args(j.token, j.user_id));
    client::Outcome outcome = co_await std::move(pending);
    co_return admin(msg::AdminSessionsRevoked{cleaned(outcome)});
}

runtime::Task<StateMsg> task_reports_admin_list_reports(job::LoadReports j) {
    Args args = session_args(j.token);
    if (!j.status.empty()) args = with(std::move(args), "status", j.status);
    auto pending = query(std::move(j.client), "reports:adminListReports", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    msg::ReportsLoaded loaded;
    if (!outcome)
        loaded.result = std::unexpected(convex_parse::clean_error(outcome.error().text));
    else
        loaded.result = api::decode_report_list(*outcome);
    co_return admin(std::move(loaded));
}

runtime::Task<StateMsg> task_reports_admin_resolve_report(job::ResolveReport j) {
    Args args = with(with(session_args(j.token), "reportId", j.report_id), "status", j.action);
    auto pending = mutation(std::move(j.client), "reports:adminResolveReport", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    co_return admin(msg::ResolveReportDone{cleaned(outcome)});
}

// --- bots. A token read here goes into the result message and nowhere else.

runtime::Task<StateMsg> task_bots_create(job::CreateBot j) {
    Args args = with(session_args(j.token), "name", j.name);
    auto pending = mutation(std::move(j.client), "bots:create", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    auto object = reply_object(std::move(outcome));
    msg::BotCreated created{std::unexpected(std::string())};
    if (!object)
        created.result = std::unexpected(std::move(object.error()));
    else
        created.result = msg::NewBotToken{j.name + " (@" + text_at(*object, "username") + ")", text_at(*object, "token")};
    co_return admin(std::move(created));
}

runtime::Task<StateMsg> task_bots_list_mine(job::LoadMyBots j) {
    auto pending = query(std::move(j.client), "bots:listMine", session_args(j.token));
    client::Outcome outcome = co_await std::move(pending);
    msg::MyBotsLoaded loaded;
    if (outcome)
        for (const auto& item : api::value_array_items(std::move(*outcome))) loaded.bots.push_back(api::decode_bot(item));
    co_return admin(std::move(loaded));
}

runtime::Task<StateMsg> task_bots_invite_to_server(job::InviteBot j) {
    Args args = with(with(session_args(j.token), "serverId", j.server_id), "botUsername", j.bot_username);
    auto pending = mutation(std::move(j.client), "bots:inviteToServer", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    auto text = outcome_text(std::move(outcome), Cleaning::Cleaned);
    co_return admin(msg::BotInvitedToServer{text ? std::nullopt : std::optional(std::move(text.error()))});
}

runtime::Task<StateMsg> task_bots_regenerate_token(job::RegenerateBotToken j) {
    Args args = with(session_args(j.token), "botId", j.bot_id);
    auto pending = mutation(std::move(j.client), "bots:regenerateToken", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    auto object = reply_object(std::move(outcome));
    msg::BotTokenRegenerated renewed{std::unexpected(std::string("Unexpected response"))};
    if (!object) {
        renewed.result = std::unexpected(std::move(object.error()));
    } else if (std::string token = text_at(*object, "token"); !token.empty()) {
        renewed.result = std::move(token);
    }
    // A reply without a token gives nothing to show: announcing a new token that is not there
    // would leave the bot with a token the user never saw.
    co_return admin(std::move(renewed));
}

runtime::Task<StateMsg> task_bots_destroy(job::DestroyBot j) {
    Args args = with(session_args(j.token), "botId", j.bot_id);
    auto pending = mutation(std::move(j.client), "bots:destroy", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    co_return admin(msg::BotDestroyed{cleaned(outcome)});
}

}  // namespace quorvane::tasks
