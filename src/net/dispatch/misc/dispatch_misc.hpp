#pragma once
// The bots, reports and admin dispatcher: its function table (each function's argument check and
// how its failed requests end the call). Ban and mute expiries read the client's clock.
#include <span>
#include <string>

#include "net/dispatch/frame.hpp"

namespace quorvane::dispatch_misc {

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
std::span<const dispatch::Row> rows();
//! The modules served, with the answer for a function of theirs the table lacks.
std::span<const dispatch::NotServed> modules();

// The functions, one per row, split by area over two files.
using Fn = runtime::Task<client::Outcome>(dispatch::Call&);
Fn bots_list_mine, bots_create, bots_destroy, bots_regenerate_token, bots_invite_to_server;
Fn reports_report_message, reports_admin_list, reports_admin_resolve;
Fn admin_stats, admin_list_users, admin_user_detail, admin_set_role, admin_set_banned, admin_set_muted,
    admin_revoke_sessions;

}  // namespace quorvane::dispatch_misc
