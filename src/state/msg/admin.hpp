#pragma once
// Admin and bots: the staff console (counters, report queue, user detail, role, ban, mute and
// session revocation) and the bots page of the user settings.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "net/client/failure.hpp"
#include "records/admin_records.hpp"
#include "records/report_bot_records.hpp"
#include "state/area_variant.hpp"

namespace quorvane {

//! One user's ban or mute state before an optimistic change: the flag and its end (ms since
//! the Unix epoch, 0 none).
struct AdminFlagSnapshot {
    std::string user_id;
    bool flag = false;
    std::int64_t expires_at = 0;
    bool operator==(const AdminFlagSnapshot&) const = default;
};

namespace msg {
// The console.
struct AdminInput1Changed { std::string text; };  // user search
struct FilterReports { std::string status; };      // report filter tab
struct LoadReports {};
struct ReportsLoaded { std::expected<std::vector<api::Report>, client::Failure> result; };
struct ResolveReport { std::string report_id; std::string action; };
struct ResolveReportDone { std::optional<client::Failure> error; std::string report_id; };
struct LoadAdminStats {};
struct AdminStatsLoaded { std::expected<api::AdminStats, client::Failure> result; };
struct OpenAdminUser { std::string user_id; };
//! The detail of `user_id`, or why it could not be loaded.
struct AdminUserLoaded {
    std::expected<api::AdminUserInfo, client::Failure> result;
    std::string user_id;
};
struct CloseUserDetail {};  // close the user detail

// Staff actions.
struct AdminInput2Changed { std::string text; };  // ban / mute reason
struct AdminInput3Changed { std::string text; };  // custom days
struct BanForCustomDays { std::string user_id; };     // ban for the custom days
struct MuteForCustomDays { std::string user_id; };     // mute for the custom days
struct AdminSetRole { std::string user_id; std::string role; };
//! `role`: the rank the user was given, shown on their rows once the backend took it.
struct AdminRoleSet { std::optional<client::Failure> error; std::string user_id; std::string role; };
struct AdminSetBanned { std::string user_id; std::optional<std::uint32_t> hours; bool banned = false; };
struct AdminBanDone { std::optional<client::Failure> error; std::string user_id; };
//! `snapshot`: the target's rows before the change; `applied`: what the change wrote into them,
//! so a row that a fresher delivery replaced since is left alone.
struct AdminBanFailed { client::Failure error; std::vector<AdminFlagSnapshot> snapshot; AdminFlagSnapshot applied; };
struct AdminSetMuted { std::string user_id; std::optional<std::uint32_t> hours; bool muted = false; };
struct AdminMuteDone { std::optional<client::Failure> error; std::string user_id; };
struct AdminMuteFailed { client::Failure error; std::vector<AdminFlagSnapshot> snapshot; AdminFlagSnapshot applied; };
struct AdminRevokeSessions { std::string user_id; };
struct AdminSessionsRevoked { std::optional<client::Failure> error; };

// Bots. The token of a new or renewed bot travels only inside its result message.
struct BotNameChanged { std::string text; };
struct BotInputChanged { std::string text; };  // bot username to add to the selected server
struct CreateBot {};
struct NewBotToken {
    std::string label;  // "{name} (@{username})"
    std::string token;
};
struct BotCreated { std::expected<NewBotToken, client::Failure> result; };
struct LoadMyBots {};
//! The own bots, or why they could not be listed; `asked` numbers the fetch it answers.
struct MyBotsLoaded {
    std::vector<api::Bot> bots;
    std::optional<client::Failure> error;
    std::uint32_t asked = 0;
};
struct InviteBotToServer {};
struct BotInvitedToServer { std::optional<client::Failure> error; };
struct RegenerateBotToken { std::string bot_id; };
struct BotTokenRegenerated { std::expected<std::string, client::Failure> result; };
struct DestroyBot { std::string bot_id; };
struct BotDestroyed { std::optional<client::Failure> error; };
struct HideBotToken {};  // dismiss the shown token
}  // namespace msg

using AdminMsgVariant = std::variant<
           msg::AdminInput1Changed, msg::FilterReports, msg::LoadReports, msg::ReportsLoaded, msg::ResolveReport,
           msg::ResolveReportDone, msg::LoadAdminStats, msg::AdminStatsLoaded, msg::OpenAdminUser, msg::AdminUserLoaded,
           msg::CloseUserDetail, msg::AdminInput2Changed, msg::AdminInput3Changed, msg::BanForCustomDays, msg::MuteForCustomDays,
           msg::AdminSetRole, msg::AdminRoleSet, msg::AdminSetBanned, msg::AdminBanDone, msg::AdminBanFailed,
           msg::AdminSetMuted, msg::AdminMuteDone, msg::AdminMuteFailed, msg::AdminRevokeSessions,
           msg::AdminSessionsRevoked, msg::BotNameChanged, msg::BotInputChanged, msg::CreateBot, msg::BotCreated,
           msg::LoadMyBots, msg::MyBotsLoaded, msg::InviteBotToServer, msg::BotInvitedToServer, msg::RegenerateBotToken,
           msg::BotTokenRegenerated, msg::DestroyBot, msg::BotDestroyed, msg::HideBotToken>;
using AdminMsg = AreaVariant<AdminMsgVariant>;

}  // namespace quorvane
