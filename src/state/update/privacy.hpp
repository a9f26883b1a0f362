#pragma once
// The privacy page: the account's four switches, its chat history storage and its other
// sessions. The switches change in the account at once; the storage only with its result.
#include "state/app_state.hpp"

namespace quorvane::update {

//! `flag` 1 hideOnlineStatus, 2 friendsOnlyDms, 3 discoverable, 4 friendRequestPrivacy (stepped).
Effect set_privacy_flag(AppState& state, int flag);
Effect privacy_flags_set(AppState& state, msg::PrivacyFlagsSet m);
Effect toggle_store_chat_history(AppState& state);
Effect store_chat_history_set(AppState& state, msg::StoreChatHistorySet m);
Effect sign_out_other_sessions(AppState& state);
Effect other_sessions_signed_out(AppState& state, msg::OtherSessionsSignedOut m);

}  // namespace quorvane::update
