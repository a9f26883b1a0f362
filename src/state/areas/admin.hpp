#pragma once
// The staff console.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/client/failure.hpp"
#include "records/admin_records.hpp"
#include "records/report_bot_records.hpp"

namespace quorvane {

//! The console's call that failed, for its line: the words are made by status::admin_notice_text.
enum class AdminCause : std::uint8_t {
    StatsFailed,     // no counters at all
    StatsFromUsers,  // no counters from the backend: the console counts its user list instead
    DetailFailed,
    RoleFailed,
    SessionsFailed,
    BanFailed,
    MuteFailed,
};

//! The console's line above its lists, and which part wrote it: a counters load that succeeds
//! takes away only what a failed one wrote, whatever its words. A check of the console's own
//! fields has a text; a failed call its cause and failure.
struct AdminNotice {
    enum class From : std::uint8_t { Action, Stats };
    std::string text;
    From from = From::Action;
    std::optional<AdminCause> cause{};
    client::Failure failure{};
    bool operator==(const AdminNotice&) const = default;
};

//! Why the report queue's line speaks: its load, or a report's resolution, failed.
struct ReportsFailure {
    bool resolving = false;
    client::Failure failure{};
    bool operator==(const ReportsFailure&) const = default;
};

//! The staff console. Sign-out empties it, all but the report filter.
struct AdminState {
    std::optional<api::AdminStats> admin_stats;
    std::vector<api::AdminUser> admin_users;  // as last delivered, with ban and mute patches
    std::string admin_user_search;            // as typed
    std::vector<api::Report> admin_reports;
    std::string admin_report_filter = "pending";  // a report status; sent with every load
    std::optional<ReportsFailure> admin_reports_error;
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
