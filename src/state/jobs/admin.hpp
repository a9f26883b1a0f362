#pragma once
// Task requests of the staff console and the bots page: single calls, and the ban or mute that
// carries the list's rows back to undo a refused change.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/client/api_handle.hpp"
#include "state/area_variant.hpp"
#include "state/jobs/call.hpp"
#include "state/msg/admin.hpp"

namespace quorvane {

//! The single-call tasks of the staff console and the bots page (`job::Call`, read in
//! src/tasks/admin_tasks.cpp).
enum class AdminTask : std::uint8_t {
    LoadAdminStats,      // "admin:adminStats"; `AdminStatsLoaded`
    LoadAdminUser,       // "admin:adminUserDetail"; `AdminUserLoaded`
    SetUserRole,         // "admin:setRole"; `AdminRoleSet`
    RevokeUserSessions,  // "admin:adminRevokeSessions"; `AdminSessionsRevoked`
    LoadReports,         // "reports:adminListReports" with the filter; `ReportsLoaded`
    ResolveReport,       // "reports:adminResolveReport"; `ResolveReportDone`
    CreateBot,           // "bots:create" with the trimmed name, handed back as `value`; `BotCreated`
    LoadMyBots,          // "bots:listMine", its number as `number`; `MyBotsLoaded`, with the error on failure
    InviteBot,           // "bots:inviteToServer"; `BotInvitedToServer`
    RegenerateBotToken,  // "bots:regenerateToken"; `BotTokenRegenerated`
    DestroyBot,          // "bots:destroy"; `BotDestroyed`
};

namespace job {
//! "admin:setBanned" or "admin:setMuted"; ends with `AdminBanDone`/`AdminMuteDone`, or the
//! failed variant carrying `snapshot` back.
struct SetUserRestriction {
    enum class Kind : std::uint8_t { Ban, Mute };
    Kind kind = Kind::Ban;
    client::ApiHandle client;
    std::string token;
    std::string user_id;
    std::optional<std::uint32_t> hours;
    bool on = false;
    std::string reason;
    std::vector<AdminFlagSnapshot> snapshot;
    AdminFlagSnapshot applied;
};
}  // namespace job

using AdminJobVariant = std::variant<job::Call<AdminTask>, job::SetUserRestriction>;
//! Its copies, moves and destruction are compiled once, in jobs/admin.cpp.
using AdminJob = AreaVariant<AdminJobVariant>;

}  // namespace quorvane
