#pragma once
// What the conversation and message handlers share beyond the opening itself
// (state/conversation_opening.hpp): the account's history vault, the encryption context of the
// open conversation and the user's notifications.
#include <optional>
#include <string>
#include <vector>

#include "crypto/history.hpp"
#include "state/app_state.hpp"
#include "state/conversation_opening.hpp"
#include "state/effect.hpp"

namespace quorvane {

//! After a sign-in: the account's identity and trust records, and the task that publishes the
//! public key. A failure shows in the conversation view's error line.
Effect unlock_local_history_vault(AppState& state);

//! What the encryption functions read of the open conversation; what they have to tell the user
//! about the stores goes to `notices`.
crypto::HistoryContext history_context(const AppState& state, crypto::StoreNotices* notices = nullptr);
//! Shows the stores' lines for the user (a file kept aside, a failed save) as the toast.
void show_store_notices(AppState& state, const crypto::StoreNotices& notices);

//! The names the signed-in user is mentioned by: display name, then username.
std::vector<std::string> own_mention_names(const AppState& state);
//! A desktop notification, with the message sound unless the user is "dnd".
Effect notify_effect(const AppState& state, std::string summary, std::string body);

}  // namespace quorvane
