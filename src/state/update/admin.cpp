// The staff console: counters with a local fallback, the report queue, the user detail, and the
// staff actions on users (role, session revocation; bans and mutes are admin_restrictions.cpp).
// Bots share the area (bots.cpp).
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

// Turns the staff console's messages into changes of s.admin and requests to the backend.
// reduce_admin visits the message with AdminHandlers; a request handler checks can_call, builds a
// call and returns it as a task, and a later message brings the result, which lands in the state,
// in a notice or in a toast. Role changes and report decisions hold a key in admin_running from
// request to result, so a repeat in between is dropped. This helper dereferences the session, so
// can_call must have passed before anything here builds a call.
const std::string& token(const AppState& s) { return s.connection.session->token; }

Effect admin_task(AdminJob job) { return Effect::task(std::move(job)); }

// The staff functions name their user `userId`, as the dispatcher reads it.
job::Call<AdminTask> user_call(const AppState& s, AdminTask task, std::string user_id) {
    // Needs a signed-in session, as token() reads it unchecked; the callers test can_call first.
    auto call = job::session_call(task, s.connection.client, token(s));
    job::with(call, "userId", std::move(user_id));
    return call;
}

Effect load_reports(AppState& s) {
    if (!can_call(s)) return Effect::none();
    auto call = job::session_call(AdminTask::LoadReports, s.connection.client, token(s));
    // An empty filter sends no "status" at all, so the request is not narrowed by one.
    if (!s.admin.admin_report_filter.empty()) job::with(call, "status", s.admin.admin_report_filter);
    return admin_task(std::move(call));
}

Effect load_stats(AppState& s) {
    if (!can_call(s)) return Effect::none();
    return admin_task(job::session_call(AdminTask::LoadAdminStats, s.connection.client, token(s)));
}

// Real counters replace the shown ones. On failure the fallback depends on the users held: with
// none, the old counters stay and the notice says StatsFailed; with some, the counters are made
// here and the notice says StatsFromUsers. Both notices are marked From::Stats, so the next
// successful load can remove them without touching a notice left by an action.
void stats_loaded(AppState& s, msg::AdminStatsLoaded m) {
    auto& a = s.admin;
    if (m.result) {
        a.admin_stats = *m.result;
        // The notice a failed load wrote goes, whatever it said, once real counters show.
        if (a.admin_notice && a.admin_notice->from == AdminNotice::From::Stats) a.admin_notice.reset();
        return;
    }
    if (a.admin_users.empty()) {
        a.admin_notice = AdminNotice{{}, AdminNotice::From::Stats, AdminCause::StatsFailed, std::move(m.result.error())};
        return;
    }
    // Counts the console can make from what it holds, so the header is not left blank.
    api::AdminStats local;
    // These count only the rows the console holds: with three users loaded and one of them banned,
    // total_users is 3 and banned is 1, however many the backend has.
    local.total_users = static_cast<std::int64_t>(a.admin_users.size());
    local.banned = std::ranges::count_if(a.admin_users, &api::AdminUser::banned);
    local.staff = static_cast<std::int64_t>(api::count_staff_users(a.admin_users));
    local.servers = static_cast<std::int64_t>(s.servers.servers.size());
    a.admin_stats = local;
    a.admin_notice = AdminNotice{{}, AdminNotice::From::Stats, AdminCause::StatsFromUsers, std::move(m.result.error())};
}

// The id goes into the call twice, as the "userId" argument and as target_id. It is copied for the
// first and moved into the second, so the order of these two steps matters.
Effect load_detail(AppState& s, std::string user_id) {
    auto call = user_call(s, AdminTask::LoadAdminUser, user_id);
    call.target_id = std::move(user_id);
    return admin_task(std::move(call));
}

// Works as a toggle: opening the user already shown closes the drawer, and needs no session for
// that. For another user the drawer keeps its present content until the answer arrives, and
// admin_detail_wanted remembers whose answer that is.
Effect open_user(AppState& s, msg::OpenAdminUser m) {
    auto& detail = s.admin.admin_user_detail;
    if (detail && detail->user_id == m.user_id) {
        detail.reset();
        s.admin.admin_detail_wanted.clear();
        return Effect::none();
    }
    if (!can_call(s)) return Effect::none();
    // Set before the load, because the next line moves the id out of the message.
    s.admin.admin_detail_wanted = m.user_id;
    return load_detail(s, std::move(m.user_id));
}

// A detail arrives for the user last asked for, or anew for the one shown; one that a close or
// another opening overtook is dropped, so a late answer never opens the drawer again.
void detail_loaded(AdminState& a, msg::AdminUserLoaded m) {
    // With B shown and A asked for, an answer for A passes as the wanted one and a reload of B
    // passes as the shown one, while an answer for C is dropped. After a close neither test holds
    // for the closed user.
    const bool shown = a.admin_user_detail && a.admin_user_detail->user_id == m.user_id;
    if (m.user_id != a.admin_detail_wanted && !shown) return;
    if (m.result) {
        a.admin_user_detail = std::move(*m.result);
        return;
    }
    a.admin_user_detail.reset();
    a.admin_detail_wanted.clear();
    a.admin_notice = AdminNotice{{}, AdminNotice::From::Action, AdminCause::DetailFailed, std::move(m.result.error())};
}

// Marks an action as under way; false when the same one still is, and the repeat is dropped.
bool begin(AdminState& a, std::string key) { return a.admin_running.insert(std::move(key)).second; }

// A failure becomes a notice in the console and a success a toast. A success leaves an older
// notice where it is.
void report_result(AppState& s, AdminCause failed, const std::optional<client::Failure>& error, ToastCause success) {
    if (error)
        s.admin.admin_notice = AdminNotice{{}, AdminNotice::From::Action, failed, *error};
    else
        s.set_toast(success);
}

struct AdminHandlers {
        AppState& s;
        // Bound from s, so s has to stay declared above it: members are initialised in the order
        // of their declaration.
        AdminState& a = s.admin;
        Effect operator()(msg::AdminInput1Changed& m) { return set(a.admin_user_search, m.text); }
        Effect operator()(msg::FilterReports& m) {
            // The filter has to be stored before LoadReports is handled, since load_reports reads
            // it from the state and the message carries none.
            a.admin_report_filter = std::move(m.status);
            return emit_message(AdminMsg{msg::LoadReports{}});
        }
        Effect operator()(msg::LoadReports&) { return load_reports(s); }
        Effect operator()(msg::ReportsLoaded& m) {
            if (m.result) {
                a.admin_reports = std::move(*m.result);
                a.admin_reports_error.reset();
            } else {
                // A failed load keeps the reports already listed. The flag tells the two failures
                // apart: false for a load, true for a decision on a report.
                a.admin_reports_error = ReportsFailure{false, std::move(m.result.error())};
            }
            return Effect::none();
        }
        Effect operator()(msg::ResolveReport& m) {
            // can_call comes first so that the key is taken only when a request really goes out;
            // otherwise no result would come to erase it and the report would stay blocked.
            if (!can_call(s) || !begin(a, "report:" + m.report_id)) return Effect::none();
            auto call = job::session_call(AdminTask::ResolveReport, s.connection.client, token(s));
            // Copied here because the next line moves the id into the arguments.
            call.target_id = m.report_id;
            job::with(call, "reportId", std::move(m.report_id));
            job::with(call, "status", std::move(m.action));
            return admin_task(std::move(call));
        }
        Effect operator()(msg::ResolveReportDone& m) {
            // Erased before the error is looked at, so a refused decision can be tried again. The
            // key must be spelled as in ResolveReport.
            a.admin_running.erase("report:" + m.report_id);
            // A report's author may have been banned: the counters follow too.
            if (!m.error)
                return Effect::batch({emit_message(AdminMsg{msg::LoadReports{}}), emit_message(AdminMsg{msg::LoadAdminStats{}})});
            a.admin_reports_error = ReportsFailure{true, std::move(*m.error)};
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
        // Both go together: with the wanted id left in place, an answer still on its way would
        // pass detail_loaded and open the drawer again.
        Effect operator()(msg::CloseUserDetail&) {
            a.admin_user_detail.reset();
            a.admin_detail_wanted.clear();
            return Effect::none();
        }
        Effect operator()(msg::AdminInput2Changed& m) { return set(a.admin_reason, m.text); }
        Effect operator()(msg::AdminInput3Changed& m) { return set(a.admin_custom_days, m.text); }
        // The last argument picks the kind, true for a ban and false for a mute, here and in the
        // restriction handlers below.
        Effect operator()(msg::BanForCustomDays& m) { return custom_restriction_length(s, std::move(m.user_id), true); }
        Effect operator()(msg::MuteForCustomDays& m) { return custom_restriction_length(s, std::move(m.user_id), false); }
        Effect operator()(msg::AdminSetRole& m) {
            if (!can_call(s) || !begin(a, "role:" + m.user_id)) return Effect::none();
            auto call = user_call(s, AdminTask::SetUserRole, m.user_id);
            call.target_id = std::move(m.user_id);
            // The role is copied into value before the next line moves it into the arguments.
            call.value = m.role;
            job::with(call, "role", std::move(m.role));
            return admin_task(std::move(call));
        }
        // The running key is released on both outcomes. Rows change only on success, and only when
        // the message names a role; an empty one leaves them as they were.
        Effect operator()(msg::AdminRoleSet& m) {
            a.admin_running.erase("role:" + m.user_id);
            report_result(s, AdminCause::RoleFailed, m.error, ToastCause::RoleUpdated);
            if (m.error) return Effect::none();
            // The rows show the rank the backend took; the STAFF counter follows it.
            for (auto& u : a.admin_users)
                if (u.user_id == m.user_id && !m.role.empty()) u.role = m.role;
            // The detail is fetched again only if the drawer still shows this user; the counters
            // are asked for either way.
            return Effect::batch({reload_admin_detail(s, m.user_id), emit_message(AdminMsg{msg::LoadAdminStats{}})});
        }
        Effect operator()(msg::AdminSetBanned& m) {
            return set_restriction(s, true, std::move(m.user_id), m.hours, m.banned);
        }
        Effect operator()(msg::AdminBanDone& m) { return restriction_done(s, m.error, true, m.user_id); }
        // The message brings back the snapshot and the written values, which the rollback needs to
        // tell its own change from newer data.
        Effect operator()(msg::AdminBanFailed& m) {
            return restriction_failed(s, true, m.snapshot, m.applied, std::move(m.error));
        }
        Effect operator()(msg::AdminSetMuted& m) {
            return set_restriction(s, false, std::move(m.user_id), m.hours, m.muted);
        }
        Effect operator()(msg::AdminMuteDone& m) { return restriction_done(s, m.error, false, m.user_id); }
        Effect operator()(msg::AdminMuteFailed& m) {
            return restriction_failed(s, false, m.snapshot, m.applied, std::move(m.error));
        }
        // Changes nothing in the state; the outcome is only reported, by AdminSessionsRevoked.
        Effect operator()(msg::AdminRevokeSessions& m) {
            if (!can_call(s)) return Effect::none();
            return admin_task(user_call(s, AdminTask::RevokeUserSessions, std::move(m.user_id)));
        }
        Effect operator()(msg::AdminSessionsRevoked& m) {
            report_result(s, AdminCause::SessionsFailed, m.error, ToastCause::SessionsRevoked);
            return Effect::none();
        }
        // The bots page shares the area's message list.
        Effect operator()(auto& m) { return reduce_bots(s, std::move(m)); }
        // Takes the text by reference and moves it out, so the message's own text must not be read
        // afterwards.
        static Effect set(std::string& field, std::string& text) {
            field = std::move(text);
            return Effect::none();
        }
};

}  // namespace

// Does not set admin_detail_wanted: the answer is accepted because the user is still shown. If the
// drawer is closed meanwhile, detail_loaded drops it.
Effect reload_admin_detail(AppState& s, const std::string& user_id) {
    const auto& detail = s.admin.admin_user_detail;
    if (!detail || detail->user_id != user_id || !can_call(s)) return Effect::none();
    return load_detail(s, user_id);
}

// msg is visited as a named, non-const value, which lets the handlers bind it by plain reference
// and move its fields out.
Effect reduce_admin(AppState& state, AdminMsg msg) { return std::visit(AdminHandlers{state}, msg); }

}  // namespace quorvane::update
