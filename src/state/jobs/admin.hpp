#pragma once
// Task requests of the staff console and the bots page. Each owns the client handle, the
// session token current at its start and its own values.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/client/api_handle.hpp"
#include "state/msg/admin.hpp"

namespace quorvane {

namespace job {
//! "admin:adminStats"; ends with `AdminStatsLoaded`.
struct LoadAdminStats { client::ApiHandle client; std::string token; };
//! "admin:adminUserDetail"; ends with `AdminUserLoaded`.
struct LoadAdminUser { client::ApiHandle client; std::string token; std::string user_id; };
//! "admin:setRole"; ends with `AdminRoleSet`.
struct SetUserRole { client::ApiHandle client; std::string token; std::string user_id; std::string role; };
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
//! "admin:adminRevokeSessions"; ends with `AdminSessionsRevoked`.
struct RevokeUserSessions { client::ApiHandle client; std::string token; std::string user_id; };
//! "reports:adminListReports" with the filter; ends with `ReportsLoaded`.
struct LoadReports { client::ApiHandle client; std::string token; std::string status; };
//! "reports:adminResolveReport"; ends with `ResolveReportDone`.
struct ResolveReport { client::ApiHandle client; std::string token; std::string report_id; std::string action; };

//! "bots:create" with the trimmed name; ends with `BotCreated`.
struct CreateBot { client::ApiHandle client; std::string token; std::string name; };
//! "bots:listMine"; ends with `MyBotsLoaded`, empty on failure.
struct LoadMyBots { client::ApiHandle client; std::string token; };
//! "bots:inviteToServer"; ends with `BotInvitedToServer`.
struct InviteBot { client::ApiHandle client; std::string token; std::string server_id; std::string bot_username; };
//! "bots:regenerateToken"; ends with `BotTokenRegenerated`.
struct RegenerateBotToken { client::ApiHandle client; std::string token; std::string bot_id; };
//! "bots:destroy"; ends with `BotDestroyed`.
struct DestroyBot { client::ApiHandle client; std::string token; std::string bot_id; };
}  // namespace job

using AdminJob = std::variant<job::LoadAdminStats, job::LoadAdminUser, job::SetUserRole, job::SetUserRestriction,
                              job::RevokeUserSessions, job::LoadReports, job::ResolveReport, job::CreateBot,
                              job::LoadMyBots, job::InviteBot, job::RegenerateBotToken, job::DestroyBot>;

}  // namespace quorvane
