#pragma once
// The staff console's tasks (counters, user detail, role, ban, mute, session revocation, the
// report queue) and the bots page's. One backend call each, one result message each.
#include "runtime/asio.hpp"
#include "state/jobs/admin.hpp"
#include "state/msg/state_msg.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

//! The argument object of "admin:setBanned" / "admin:setMuted" for `j`.
Args restriction_args(const job::SetUserRestriction& j);

runtime::Task<StateMsg> task_admin_admin_stats(job::LoadAdminStats j);
runtime::Task<StateMsg> task_admin_admin_user_detail(job::LoadAdminUser j);
runtime::Task<StateMsg> task_admin_set_role(job::SetUserRole j);
//! Success posts the done variant; a failure the failed one with the snapshot handed back.
runtime::Task<StateMsg> task_admin_set_restriction(job::SetUserRestriction j);
runtime::Task<StateMsg> task_admin_admin_revoke_sessions(job::RevokeUserSessions j);
runtime::Task<StateMsg> task_reports_admin_list_reports(job::LoadReports j);
runtime::Task<StateMsg> task_reports_admin_resolve_report(job::ResolveReport j);

runtime::Task<StateMsg> task_bots_create(job::CreateBot j);
runtime::Task<StateMsg> task_bots_list_mine(job::LoadMyBots j);
runtime::Task<StateMsg> task_bots_invite_to_server(job::InviteBot j);
runtime::Task<StateMsg> task_bots_regenerate_token(job::RegenerateBotToken j);
runtime::Task<StateMsg> task_bots_destroy(job::DestroyBot j);

}  // namespace quorvane::tasks
