/*
 * Runs the staff console's and the bots page's backend calls and turns each reply into one
 * AdminMsg. Most calls go through a table: the task's value picks a row, which holds the backend
 * function's name and the reader that makes the result message from the outcome. Ban and mute have
 * a coroutine of their own, because their arguments depend on each other and a failure has to hand
 * back the snapshot. Readers turn failures into values in the message, and the ones that need a
 * reply's content report an unreadable reply as a BadReply failure.
 */
#include "tasks/admin_tasks.hpp"

#include <array>

#include "records/value/value_readers.hpp"

namespace quorvane::tasks {

namespace {

using api::BackendValue;

// The console's functions name their user `userId`, as the dispatcher reads it.
Args user_args(const std::string& token, const std::string& user_id) {
    return with(session_args(token), "userId", user_id);
}

// Wraps one result in the area's message, which then converts to StateMsg, so that a reader only
// has to fill in its own message type.
StateMsg admin(auto m) { return AdminMsg{std::move(m)}; }

client::Failure unreadable(std::string what) { return client::Failure{client::Failure::Kind::BadReply, std::move(what)}; }

// A missing key and a value that is not a text both give an empty string, so a caller that needs
// the field has to test for empty.
std::string text_at(const api::BackendObject& object, std::string_view key) {
    const BackendValue* v = api::value_field(object, key);
    const std::string* s = v ? v->as_string() : nullptr;
    return s ? *s : std::string();
}

}  // namespace

// The two kinds treat the length differently. A ban with 24 hours sends durationHours 24 and
// permanent false; a ban with 0 hours or none sends permanent true and no durationHours. A mute
// sends whatever length is set, 0 included, and never a permanent field.
Args restriction_args(const job::SetUserRestriction& j) {
    const bool ban = j.kind == job::SetUserRestriction::Kind::Ban;
    Args args = with(user_args(j.token, j.user_id), ban ? "banned" : "muted", j.on);
    if (!j.on) return args;  // lifting sends nothing more, whatever the length and reason
    if (ban) {
        const bool timed = j.hours && *j.hours > 0;
        if (timed) args = with(std::move(args), "durationHours", static_cast<double>(*j.hours));
        // Sent with every ban that is switched on, timed or not, so it always agrees with whether
        // durationHours is there.
        args = with(std::move(args), "permanent", !timed);
    } else if (j.hours) {
        args = with(std::move(args), "durationHours", static_cast<double>(*j.hours));
    }
    // An empty reason is left out instead of being sent as an empty text.
    if (!j.reason.empty()) args = with(std::move(args), "reason", j.reason);
    return args;
}

namespace {

using AdminCall = job::Call<AdminTask>;
using O = client::Outcome;

StateMsg stats_loaded(const AdminCall&, O o) {
    // The message starts as an unreadable reply. A failed call or a decoded reply replaces that,
    // so what remains is the case where the call succeeded but the decoder gave nothing.
    msg::AdminStatsLoaded loaded{std::unexpected(unreadable("admin stats"))};
    if (!o) {
        loaded.result = std::unexpected(std::move(o.error()));
    } else if (auto stats = api::decode_admin_stats(*o)) {
        loaded.result = *stats;
    }
    return admin(std::move(loaded));
}

// A refusal names itself; a reply that cannot be read says so rather than closing in silence.
StateMsg user_loaded(const AdminCall& c, O o) {
    // The user's id travels with success and failure alike, so the receiver knows which user the
    // answer is about.
    msg::AdminUserLoaded loaded{std::unexpected(unreadable("user detail")), c.target_id};
    if (auto failure = failure_in(o)) {
        loaded.result = std::unexpected(std::move(*failure));
    } else if (auto user = api::decode_admin_user_info(*o)) {
        loaded.result = std::move(*user);
    }
    return admin(std::move(loaded));
}

StateMsg reports_loaded(const AdminCall&, O o) {
    msg::ReportsLoaded loaded;
    if (auto failure = failure_in(o)) {
        loaded.result = std::unexpected(std::move(*failure));
    } else if (auto reports = api::decode_report_list(*o)) {
        loaded.result = std::move(*reports);
    } else {
        // Here the decoder says what it could not read, and its text becomes the failure's.
        loaded.result = std::unexpected(unreadable(std::move(reports.error())));
    }
    return admin(std::move(loaded));
}

// --- bots. A token read here goes into the result message and nowhere else.

StateMsg bot_created(const AdminCall& c, O o) {
    auto object = object_in(std::move(o));
    // The empty failure is only a placeholder: both branches below replace it.
    msg::BotCreated created{std::unexpected(client::Failure{})};
    if (!object)
        created.result = std::unexpected(std::move(object.error()));
    else
        created.result =
            msg::NewBotToken{c.value + " (@" + text_at(*object, "username") + ")", text_at(*object, "token")};
    return admin(std::move(created));
}

StateMsg bots_loaded(const AdminCall& c, O o) {
    msg::MyBotsLoaded loaded;
    // The number the call was made with goes back on both paths, so the receiver can match this
    // answer to its request. After a failure the list stays empty and the error is set.
    loaded.asked = c.number;
    if (o)
        for (const auto& item : api::value_array_items(std::move(*o))) loaded.bots.push_back(api::decode_bot(item));
    else
        loaded.error = std::move(o.error());
    return admin(std::move(loaded));
}

StateMsg bot_invited(const AdminCall&, O o) {
    // The invite answers a text; any other Value is a reply that could not be read.
    auto failure = failure_in(o);
    // The order matters: the outcome is dereferenced only once no failure was found in it, since a
    // failed one holds no value.
    if (!failure && !o->value.as_string()) failure = unreadable("not a text");
    return admin(msg::BotInvitedToServer{std::move(failure)});
}

StateMsg token_renewed(const AdminCall&, O o) {
    auto object = object_in(std::move(o));
    msg::BotTokenRegenerated renewed{std::unexpected(unreadable("no token"))};
    if (!object) {
        // A token that is missing, not a text or empty comes out of text_at as an empty string,
        // and the "no token" failure set above then stands.
        renewed.result = std::unexpected(std::move(object.error()));
    } else if (std::string token = text_at(*object, "token"); !token.empty()) {
        renewed.result = std::move(token);
    }
    // A reply without a token gives nothing to show: announcing a new token that is not there
    // would leave the bot with a token the user never saw.
    return admin(std::move(renewed));
}

// A row's position is its task's enumerator value, because run_admin_call indexes the table with
// it. A row in the wrong place would call another task's function and read the reply with another
// task's reader.
constexpr auto admin_rows = std::to_array<CallRow<AdminTask>>({
    {AdminTask::LoadAdminStats, "admin:adminStats", stats_loaded},
    {AdminTask::LoadAdminUser, "admin:adminUserDetail", user_loaded},
    {AdminTask::SetUserRole, "admin:setRole",
     [](const AdminCall& c, O o) { return admin(msg::AdminRoleSet{failure_in(o), c.target_id, c.value}); }},
    {AdminTask::RevokeUserSessions, "admin:adminRevokeSessions",
     [](const AdminCall&, O o) { return admin(msg::AdminSessionsRevoked{failure_in(o)}); }},
    {AdminTask::LoadReports, "reports:adminListReports", reports_loaded},
    {AdminTask::ResolveReport, "reports:adminResolveReport",
     [](const AdminCall& c, O o) { return admin(msg::ResolveReportDone{failure_in(o), c.target_id}); }},
    {AdminTask::CreateBot, "bots:create", bot_created},
    {AdminTask::LoadMyBots, "bots:listMine", bots_loaded},
    {AdminTask::InviteBot, "bots:inviteToServer", bot_invited},
    {AdminTask::RegenerateBotToken, "bots:regenerateToken", token_renewed},
    {AdminTask::DestroyBot, "bots:destroy", [](const AdminCall&, O o) { return admin(msg::BotDestroyed{failure_in(o)}); }},
});
// Checks the order while compiling. It names the last task, so a task added at the end needs its
// row above and its name here.
static_assert(rows_in_order(admin_rows, AdminTask::DestroyBot));

}  // namespace

runtime::Task<StateMsg> run_admin_call(job::Call<AdminTask> call) {
    // The task is read before the call is moved away. The row is a reference into a constexpr
    // table that lives as long as the program, so it stays valid while the returned task is
    // suspended.
    const auto& row = admin_rows[static_cast<std::size_t>(call.task)];
    return run_call(std::move(call), row);
}

runtime::Task<StateMsg> task_admin_set_restriction(job::SetUserRestriction j) {
    const bool ban = j.kind == job::SetUserRestriction::Kind::Ban;
    // The arguments are built while `j` is still whole; its client is moved out on the next line.
    Args args = restriction_args(j);
    auto pending = mutation(std::move(j.client), ban ? "admin:setBanned" : "admin:setMuted", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    std::optional<client::Failure> error = failure_in(outcome);
    if (!error) {
        if (ban) co_return admin(msg::AdminBanDone{std::nullopt, std::move(j.user_id)});
        co_return admin(msg::AdminMuteDone{std::nullopt, std::move(j.user_id)});
    }
    // The snapshot and what was applied go back only with a failure, which is when the receiver
    // may need the earlier state. The success messages carry just the user's id.
    if (ban) co_return admin(msg::AdminBanFailed{std::move(*error), std::move(j.snapshot), std::move(j.applied)});
    co_return admin(msg::AdminMuteFailed{std::move(*error), std::move(j.snapshot), std::move(j.applied)});
}

}  // namespace quorvane::tasks
