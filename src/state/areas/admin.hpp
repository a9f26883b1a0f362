#pragma once
// The staff console.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/admin_records.hpp"
#include "records/report_bot_records.hpp"

namespace quorvane {

//! The console's line above its lists, and which part wrote it: a counters load that succeeds
//! takes away only what a failed one wrote, whatever its words.
struct AdminNotice {
    enum class From : std::uint8_t { Action, Stats };
    std::string text;
    From from = From::Action;
    bool operator==(const AdminNotice&) const = default;
};

//! The staff console. Sign-out empties it, all but the report filter.
struct AdminState {
    std::optional<api::AdminStats> admin_stats;
    std::vector<api::AdminUser> admin_users;  // as last delivered, with ban and mute patches
    std::string admin_user_search;            // as typed
    std::vector<api::Report> admin_reports;
    std::string admin_report_filter = "pending";  // a report status; sent with every load
    std::optional<std::string> admin_reports_error;
    std::optional<api::AdminUserInfo> admin_user_detail;  // the open detail
    std::string admin_detail_wanted;  // the user whose detail was asked for last; "" once closed
    //! The staff actions under way ("ban:", "mute:", "role:" and a user id, "report:" and a
    //! report id): a repeat is ignored until the first has answered.
    std::set<std::string> admin_running;
    std::optional<AdminNotice> admin_notice;
    std::string admin_reason;       // ban / mute reason, as typed
    std::string admin_custom_days;  // as typed
};

}  // namespace quorvane
