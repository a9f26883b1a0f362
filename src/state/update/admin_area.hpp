#pragma once
// The bots page's handlers, reached through the admin area's message list.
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
Effect reduce_bots(AppState& s, msg::UserSettingsAction3 m);

//! The bot list fetch, when signed in; none otherwise.
Effect load_my_bots(const AppState& s);

}  // namespace quorvane::update
