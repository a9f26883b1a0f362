// The staff console: counters with a local fallback, the report queue, the user detail, and the
// staff actions on users (role, ban, mute, session revocation). Bots share the area (bots.cpp).
#include <algorithm>
#include <ranges>

#include "records/rules/setting_cycles.hpp"
#include "state/jobs/admin.hpp"
#include "state/jobs/call.hpp"
#include "state/msg/admin.hpp"
#include "state/update/admin_area.hpp"
#include "util/shell_text.hpp"
#include "util/time_text.hpp"

namespace quorvane::update {

namespace {

constexpr std::int64_t kHourMs = 3'600'000;

const std::string& token(const AppState& s) { return s.connection.session->token; }

Effect admin_task(AdminJob job) { return Effect::task(std::move(job)); }

// The staff functions name their user `userId`, as the dispatcher reads it.
job::Call<AdminTask> user_call(const AppState& s, AdminTask task, std::string user_id) {
    auto call = job::session_call(task, s.connection.client, token(s));
    job::with(call, "userId", std::move(user_id));
    return call;
}

Effect load_reports(AppState& s) {
    if (!can_call(s)) return Effect::none();
    auto call = job::session_call(AdminTask::LoadReports, s.connection.client, token(s));
    if (!s.admin.admin_report_filter.empty()) job::with(call, "status", s.admin.admin_report_filter);
    return admin_task(std::move(call));
}

Effect load_stats(AppState& s) {
    if (!can_call(s)) return Effect::none();
    return admin_task(job::session_call(AdminTask::LoadAdminStats, s.connection.client, token(s)));
}

// Notices that only a stats failure writes; a later success takes them away.
bool is_stats_notice(const std::string& text) {
    return text.find("admin stats") != std::string::npos || text.find("Could not read") != std::string::npos;
}

void stats_loaded(AppState& s, msg::AdminStatsLoaded m) {
    auto& a = s.admin;
    if (m.result) {
        a.admin_stats = *m.result;
        if (a.admin_notice && is_stats_notice(*a.admin_notice)) a.admin_notice.reset();
        return;
    }
    if (a.admin_users.empty()) {
        a.admin_notice = std::move(m.result.error());
        return;
    }
    // Counts the console can make from what it holds, so the header is not left blank.
    api::AdminStats local;
    local.total_users = static_cast<std::int64_t>(a.admin_users.size());
    local.banned = std::ranges::count_if(a.admin_users, &api::AdminUser::banned);
    local.staff = static_cast<std::int64_t>(api::count_staff_users(a.admin_users));
    local.servers = static_cast<std::int64_t>(s.servers.servers.size());
    a.admin_stats = local;
    a.admin_notice = "Stats API: " + m.result.error() + " \u2014 showing counts from user list";
}

Effect load_detail(AppState& s, std::string user_id) {
    auto call = user_call(s, AdminTask::LoadAdminUser, user_id);
    call.target_id = std::move(user_id);
    return admin_task(std::move(call));
}

Effect open_user(AppState& s, msg::OpenAdminUser m) {
    auto& detail = s.admin.admin_user_detail;
    if (detail && detail->user_id == m.user_id) {
        detail.reset();
        s.admin.admin_detail_wanted.clear();
        return Effect::none();
    }
    if (!can_call(s)) return Effect::none();
    s.admin.admin_detail_wanted = m.user_id;
    return load_detail(s, std::move(m.user_id));
}

// A detail arrives for the user last asked for, or anew for the one shown; one that a close or
// another opening overtook is dropped, so a late answer never opens the drawer again.
void detail_loaded(AdminState& a, msg::AdminUserLoaded m) {
    const bool shown = a.admin_user_detail && a.admin_user_detail->user_id == m.user_id;
    if (m.user_id != a.admin_detail_wanted && !shown) return;
    if (m.result) {
        a.admin_user_detail = std::move(*m.result);
        return;
    }
    a.admin_user_detail.reset();
    a.admin_detail_wanted.clear();
    a.admin_notice = std::move(m.result.error());
}

// The drawer shows what the backend holds after a change to its user, not the state it was
// opened with.
Effect reload_detail(AppState& s, const std::string& user_id) {
    const auto& detail = s.admin.admin_user_detail;
    if (!detail || detail->user_id != user_id || !can_call(s)) return Effect::none();
    return load_detail(s, user_id);
}

// Marks an action as under way; false when the same one still is, and the repeat is dropped.
bool begin(AdminState& a, std::string key) { return a.admin_running.insert(std::move(key)).second; }

std::string restriction_key(job::SetUserRestriction::Kind kind, const std::string& user_id) {
    return (kind == job::SetUserRestriction::Kind::Ban ? "ban:" : "mute:") + user_id;
}

Effect custom_length(AppState& s, std::string user_id, bool ban) {
    const std::uint32_t days = util::parse_day_count(s.admin.admin_custom_days);
    if (days == 0) {
        s.admin.admin_notice = "Enter custom days as a positive number (e.g. 3, 14, 90)";
        return Effect::none();
    }
    const std::uint64_t hours = std::min<std::uint64_t>(std::uint64_t{days} * 24, UINT32_MAX);
    const auto h = static_cast<std::uint32_t>(hours);
    if (ban) return emit_message(AdminMsg{msg::AdminSetBanned{std::move(user_id), h, true}});
    return emit_message(AdminMsg{msg::AdminSetMuted{std::move(user_id), h, true}});
}

using FlagOf = bool api::AdminUser::*;
using EndOf = std::int64_t api::AdminUser::*;

// Only the target's rows are taken and put back: a failure must not undo what other actions
// or a fresher delivery did to anybody else.
std::vector<AdminFlagSnapshot> snapshot_of(const std::vector<api::AdminUser>& users, const std::string& user_id,
                                           FlagOf flag, EndOf end) {
    std::vector<AdminFlagSnapshot> out;
    for (const auto& u : users)
        if (u.user_id == user_id) out.push_back({u.user_id, u.*flag, u.*end});
    return out;
}

void patch(std::vector<api::AdminUser>& users, const AdminFlagSnapshot& value, FlagOf flag, EndOf end) {
    for (auto& u : users)
        if (u.user_id == value.user_id) {
            u.*flag = value.flag;
            u.*end = value.expires_at;
        }
}

// A row still showing what the failed change wrote goes back to its snapshot; a row that a
// delivery replaced since keeps the backend's word.
void roll_back(std::vector<api::AdminUser>& users, const std::vector<AdminFlagSnapshot>& snapshot,
               const AdminFlagSnapshot& applied, FlagOf flag, EndOf end) {
    for (const auto& entry : snapshot) {
        const auto row = std::ranges::find(users, entry.user_id, &api::AdminUser::user_id);
        if (row == users.end()) continue;
        api::AdminUser& u = *row;
        if (u.*flag != applied.flag || u.*end != applied.expires_at) continue;
        u.*flag = entry.flag;
        u.*end = entry.expires_at;
    }
}

Effect set_restriction(AppState& s, job::SetUserRestriction::Kind kind, std::string user_id,
                       std::optional<std::uint32_t> hours, bool on) {
    if (!can_call(s)) return Effect::none();
    const bool ban = kind == job::SetUserRestriction::Kind::Ban;
    const bool timed = hours && *hours > 0;
    if (!ban && on && !timed) {
        s.admin.admin_notice = "Mute must be temporary (pick 1h / 24h / 7d)";
        return Effect::none();
    }
    if (!begin(s.admin, restriction_key(kind, user_id))) return Effect::none();
    const FlagOf flag = ban ? &api::AdminUser::banned : &api::AdminUser::muted;
    const EndOf end = ban ? &api::AdminUser::ban_expires_at : &api::AdminUser::mute_expires_at;
    auto& users = s.admin.admin_users;
    auto snapshot = snapshot_of(users, user_id, flag, end);
    const std::int64_t until = on && timed ? util::now_millis() + static_cast<std::int64_t>(*hours) * kHourMs : 0;
    AdminFlagSnapshot applied{user_id, on, until};
    patch(users, applied, flag, end);
    return admin_task(job::SetUserRestriction{kind, s.connection.client, token(s), std::move(user_id), hours, on,
                                              s.admin.admin_reason, std::move(snapshot), std::move(applied)});
}

Effect restriction_done(AppState& s, const std::optional<std::string>& error, bool ban, const std::string& user_id) {
    s.admin.admin_running.erase((ban ? "ban:" : "mute:") + user_id);
    if (error) {
        s.admin.admin_notice = *error;
        return Effect::none();
    }
    s.admin.admin_notice.reset();
    if (ban) s.admin.admin_reason.clear();
    s.set_toast(ban ? "Ban updated" : "Mute updated");
    return reload_detail(s, user_id);
}

void report_result(AppState& s, const std::optional<std::string>& error, const char* success) {
    if (error)
        s.admin.admin_notice = *error;
    else
        s.set_toast(success);
}

using Kind = job::SetUserRestriction::Kind;

struct AdminHandlers {
        AppState& s;
        AdminState& a = s.admin;
        Effect operator()(msg::AdminInput1Changed& m) { return set(a.admin_user_search, m.text); }
        Effect operator()(msg::AdminAction1& m) {
            a.admin_report_filter = std::move(m.status);
            return emit_message(AdminMsg{msg::LoadReports{}});
        }
        Effect operator()(msg::LoadReports&) { return load_reports(s); }
        Effect operator()(msg::ReportsLoaded& m) {
            if (m.result) {
                a.admin_reports = std::move(*m.result);
                a.admin_reports_error.reset();
            } else {
                a.admin_reports_error = std::move(m.result.error());
            }
            return Effect::none();
        }
        Effect operator()(msg::ResolveReport& m) {
            if (!can_call(s) || !begin(a, "report:" + m.report_id)) return Effect::none();
            auto call = job::session_call(AdminTask::ResolveReport, s.connection.client, token(s));
            call.target_id = m.report_id;
            job::with(call, "reportId", std::move(m.report_id));
            job::with(call, "status", std::move(m.action));
            return admin_task(std::move(call));
        }
        Effect operator()(msg::ResolveReportDone& m) {
            a.admin_running.erase("report:" + m.report_id);
            if (!m.error) return emit_message(AdminMsg{msg::LoadReports{}});
            a.admin_reports_error = std::move(m.error);
            return Effect::none();
        }
        Effect operator()(msg::LoadAdminStats&) { return load_stats(s); }
        Effect operator()(msg::AdminStatsLoaded& m) {
            stats_loaded(s, std::move(m));
            return Effect::none();
        }
        Effect operator()(msg::OpenAdminUser& m) { return open_user(s, std::move(m)); }
        Effect operator()(msg::AdminUserLoaded& m) {
            detail_loaded(a, std::move(m));
            return Effect::none();
        }
        Effect operator()(msg::AdminAction4&) {
            a.admin_user_detail.reset();
            a.admin_detail_wanted.clear();
            return Effect::none();
        }
        Effect operator()(msg::AdminInput2Changed& m) { return set(a.admin_reason, m.text); }
        Effect operator()(msg::AdminInput3Changed& m) { return set(a.admin_custom_days, m.text); }
        Effect operator()(msg::AdminAction2& m) { return custom_length(s, std::move(m.user_id), true); }
        Effect operator()(msg::AdminAction3& m) { return custom_length(s, std::move(m.user_id), false); }
        Effect operator()(msg::AdminSetRole& m) {
            if (!can_call(s) || !begin(a, "role:" + m.user_id)) return Effect::none();
            auto call = user_call(s, AdminTask::SetUserRole, m.user_id);
            call.target_id = std::move(m.user_id);
            job::with(call, "role", std::move(m.role));
            return admin_task(std::move(call));
        }
        Effect operator()(msg::AdminRoleSet& m) {
            a.admin_running.erase("role:" + m.user_id);
            report_result(s, m.error, "Role updated");
            return m.error ? Effect::none() : reload_detail(s, m.user_id);
        }
        Effect operator()(msg::AdminSetBanned& m) {
            return set_restriction(s, Kind::Ban, std::move(m.user_id), m.hours, m.banned);
        }
        Effect operator()(msg::AdminBanDone& m) { return restriction_done(s, m.error, true, m.user_id); }
        Effect operator()(msg::AdminBanFailed& m) {
            a.admin_running.erase("ban:" + m.applied.user_id);
            roll_back(a.admin_users, m.snapshot, m.applied, &api::AdminUser::banned, &api::AdminUser::ban_expires_at);
            a.admin_notice = std::move(m.error);
            return Effect::none();
        }
        Effect operator()(msg::AdminSetMuted& m) {
            return set_restriction(s, Kind::Mute, std::move(m.user_id), m.hours, m.muted);
        }
        Effect operator()(msg::AdminMuteDone& m) { return restriction_done(s, m.error, false, m.user_id); }
        Effect operator()(msg::AdminMuteFailed& m) {
            a.admin_running.erase("mute:" + m.applied.user_id);
            roll_back(a.admin_users, m.snapshot, m.applied, &api::AdminUser::muted, &api::AdminUser::mute_expires_at);
            a.admin_notice = std::move(m.error);
            return Effect::none();
        }
        Effect operator()(msg::AdminRevokeSessions& m) {
            if (!can_call(s)) return Effect::none();
            return admin_task(user_call(s, AdminTask::RevokeUserSessions, std::move(m.user_id)));
        }
        Effect operator()(msg::AdminSessionsRevoked& m) {
            report_result(s, m.error, "Sessions revoked");
            return Effect::none();
        }
        // The bots page shares the area's message list.
        Effect operator()(auto& m) { return reduce_bots(s, std::move(m)); }
        static Effect set(std::string& field, std::string& text) {
            field = std::move(text);
            return Effect::none();
        }
};

}  // namespace

Effect reduce_admin(AppState& state, AdminMsg msg) { return std::visit(AdminHandlers{state}, msg); }

}  // namespace quorvane::update
