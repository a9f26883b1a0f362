#pragma once
// What the admin area's files share: the bots page's handlers, reached through the area's
// message list, and the bans and mutes of the staff console (admin_restrictions.cpp).
#include "state/msg/admin.hpp"
#include "state/update/area.hpp"

namespace quorvane::update {

Effect reduce_bots(AppState& s, msg::BotNameChanged m);
Effect reduce_bots(AppState& s, msg::BotInputChanged m);
Effect reduce_bots(AppState& s, msg::CreateBot m);
Effect reduce_bots(AppState& s, msg::BotCreated m);
Effect reduce_bots(AppState& s, msg::LoadMyBots m);
Effect reduce_bots(AppState& s, msg::MyBotsLoaded m);
Effect reduce_bots(AppState& s, msg::InviteBotToServer m);
Effect reduce_bots(AppState& s, msg::BotInvitedToServer m);
Effect reduce_bots(AppState& s, msg::RegenerateBotToken m);
Effect reduce_bots(AppState& s, msg::BotTokenRegenerated m);
Effect reduce_bots(AppState& s, msg::DestroyBot m);
Effect reduce_bots(AppState& s, msg::BotDestroyed m);
Effect reduce_bots(AppState& s, msg::HideBotToken m);

//! The bot list fetch, numbered as the last one asked for, when signed in; none otherwise.
Effect load_my_bots(AppState& s);

//! The open user detail loaded again after a change to its user, so that the drawer shows what
//! the backend holds; none when another user or none is shown.
Effect reload_admin_detail(AppState& s, const std::string& user_id);

//! "Custom" ban or mute length: the typed day count as hours, or the notice that asks for one.
Effect custom_restriction_length(AppState& s, std::string user_id, bool ban);
//! A ban or mute switched on (for `hours`, none: no end) or off, shown on the user's rows at once.
Effect set_restriction(AppState& s, bool ban, std::string user_id, std::optional<std::uint32_t> hours, bool on);
Effect restriction_done(AppState& s, const std::optional<client::Failure>& error, bool ban, const std::string& user_id);
//! The backend refused: the rows that still show the change go back to their snapshot.
Effect restriction_failed(AppState& s, bool ban, const std::vector<AdminFlagSnapshot>& snapshot,
                          const AdminFlagSnapshot& applied, client::Failure error);

}  // namespace quorvane::update
