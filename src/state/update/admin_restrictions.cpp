// Bans and mutes from the staff console: shown on the user's rows at once, rolled back on
// those rows when the backend refuses, one at a time per user and kind.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/jobs/admin.hpp"
#include "state/msg/admin.hpp"
#include "state/update/admin_area.hpp"
#include "util/shell_text.hpp"

namespace quorvane::update {

namespace {

// Shows a ban or mute on the held rows before the backend has answered, and takes it back if it is
// refused. set_restriction marks the user and kind as running, snapshots the rows, writes the
// change and hands snapshot and change to the job. restriction_done or restriction_failed then
// erases the mark; the rollback is in the latter. Bans and mutes run through the same helpers,
// which get the fields to use as member pointers.
constexpr std::int64_t restriction_hour_ms = 3'600'000;

// The prefix keeps the kinds apart: "ban:42" and "mute:42" can run at the same time, two bans of
// 42 cannot. restriction_done and restriction_failed spell the same prefixes themselves, so a
// change here must be made there too, or the mark is never erased.
std::string restriction_key(job::SetUserRestriction::Kind kind, const std::string& user_id) {
    return (kind == job::SetUserRestriction::Kind::Ban ? "ban:" : "mute:") + user_id;
}

using FlagOf = bool api::AdminUser::*;
using EndOf = std::int64_t api::AdminUser::*;

// Only the target's rows are taken and put back: a failure must not undo what other actions
// or a fresher delivery did to anybody else.
std::vector<AdminFlagSnapshot> snapshot_of(const std::vector<api::AdminUser>& users, const std::string& user_id,
                                           FlagOf flag, EndOf end) {
    // Stays empty when the user is not among the held rows; the request is still sent, and there
    // is nothing to roll back.
    std::vector<AdminFlagSnapshot> out;
    for (const auto& u : users)
        if (u.user_id == user_id) out.push_back({u.user_id, u.*flag, u.*end});
    return out;
}

void patch_restriction_rows(std::vector<api::AdminUser>& users, const AdminFlagSnapshot& value, FlagOf flag,
                            EndOf end) {
    // Flag and end are written as a pair, because roll_back compares both to recognise this
    // change.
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
        // The user may have left the list since the change was made.
        if (row == users.end()) continue;
        api::AdminUser& u = *row;
        // Suppose the change wrote banned with end 1000. A row still holding that pair gets its
        // old values back; a row a delivery has since set to banned with end 2000 differs and is
        // kept.
        if (u.*flag != applied.flag || u.*end != applied.expires_at) continue;
        u.*flag = entry.flag;
        u.*end = entry.expires_at;
    }
}

}  // namespace

Effect custom_restriction_length(AppState& s, std::string user_id, bool ban) {
    const std::uint32_t days = util::parse_day_count(s.admin.admin_custom_days);
    // Zero stands for text that gives no usable day count, and ends in the notice.
    if (days == 0) {
        s.admin.admin_notice = AdminNotice{"Enter custom days as a positive number (e.g. 3, 14, 90)"};
        return Effect::none();
    }
    // Multiplied in 64 bits and then capped, so the cast below cannot wrap: 14 days give 336
    // hours, while 200,000,000 days would give 4,800,000,000 and are held at 4,294,967,295.
    const std::uint64_t hours = std::min<std::uint64_t>(std::uint64_t{days} * 24, UINT32_MAX);
    const auto h = static_cast<std::uint32_t>(hours);
    // Sent on as a message, so a typed length passes the same checks and running mark in
    // set_restriction as any other.
    if (ban) return emit_message(AdminMsg{msg::AdminSetBanned{std::move(user_id), h, true}});
    return emit_message(AdminMsg{msg::AdminSetMuted{std::move(user_id), h, true}});
}

Effect set_restriction(AppState& s, bool ban, std::string user_id, std::optional<std::uint32_t> hours, bool on) {
    if (!can_call(s)) return Effect::none();
    const auto kind = ban ? job::SetUserRestriction::Kind::Ban : job::SetUserRestriction::Kind::Mute;
    // No hours and 0 hours both count as untimed. That is allowed for a ban, which then has no
    // end, and refused for switching a mute on; switching one off needs no length.
    const bool timed = hours && *hours > 0;
    if (!ban && on && !timed) {
        s.admin.admin_notice = AdminNotice{"Mute must be temporary (pick 1h / 24h / 7d)"};
        return Effect::none();
    }
    // Taken after the checks above, so an early return leaves no mark behind, and before the rows
    // are touched, so a repeat changes nothing.
    if (!s.admin.admin_running.insert(restriction_key(kind, user_id)).second) return Effect::none();
    const FlagOf flag = ban ? &api::AdminUser::banned : &api::AdminUser::muted;
    const EndOf end = ban ? &api::AdminUser::ban_expires_at : &api::AdminUser::mute_expires_at;
    auto& users = s.admin.admin_users;
    // Must come before the patch, or it would hold the new values and the rollback would restore
    // nothing.
    auto snapshot = snapshot_of(users, user_id, flag, end);
    // An end of 0 means none, for an untimed ban and for switching off. A 24 hour mute ends
    // 86,400,000 ms after the present wall time.
    const std::int64_t until = on && timed ? s.now.wall_ms + static_cast<std::int64_t>(*hours) * restriction_hour_ms : 0;
    AdminFlagSnapshot applied{user_id, on, until};
    patch_restriction_rows(users, applied, flag, end);
    return Effect::task(AdminJob{job::SetUserRestriction{kind, s.connection.client, s.connection.session->token, std::move(user_id), hours, on,
                                              s.admin.admin_reason, std::move(snapshot), std::move(applied)}});
}

Effect restriction_done(AppState& s, const std::optional<client::Failure>& error, bool ban, const std::string& user_id) {
    s.admin.admin_running.erase((ban ? "ban:" : "mute:") + user_id);
    if (error) {
        s.admin.admin_notice =
            AdminNotice{{}, AdminNotice::From::Action, ban ? AdminCause::BanFailed : AdminCause::MuteFailed, *error};
        return Effect::none();
    }
    // Clears the notice whatever wrote it, also one from an earlier failure.
    s.admin.admin_notice.reset();
    // The typed reason is used up by a ban; after a mute it stays in the field.
    if (ban) s.admin.admin_reason.clear();
    s.set_toast(ban ? ToastCause::BanUpdated : ToastCause::MuteUpdated);
    // The console's BANNED counter follows a ban at once.
    if (ban) return Effect::batch({reload_admin_detail(s, user_id), emit_message(AdminMsg{msg::LoadAdminStats{}})});
    return reload_admin_detail(s, user_id);
}

Effect restriction_failed(AppState& s, bool ban, const std::vector<AdminFlagSnapshot>& snapshot,
                          const AdminFlagSnapshot& applied, client::Failure error) {
    auto& a = s.admin;
    // Released before the rollback and whatever that finds, so the staff member can try again.
    a.admin_running.erase((ban ? "ban:" : "mute:") + applied.user_id);
    if (ban)
        roll_back(a.admin_users, snapshot, applied, &api::AdminUser::banned, &api::AdminUser::ban_expires_at);
    else
        roll_back(a.admin_users, snapshot, applied, &api::AdminUser::muted, &api::AdminUser::mute_expires_at);
    a.admin_notice =
        AdminNotice{{}, AdminNotice::From::Action, ban ? AdminCause::BanFailed : AdminCause::MuteFailed, std::move(error)};
    return Effect::none();
}

}  // namespace quorvane::update
