#pragma once
// What the conversation and message handlers share: opening a conversation, the effects that
// go with it (typing withdrawal, storage switches, the group key), the encryption context of
// the open conversation and the user's notifications.
#include <optional>
#include <string>
#include <vector>

#include "crypto/history.hpp"
#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane {

//! The open conversation an opener sets.
struct Opening {
    std::string conversation_id;
    std::string kind;
    std::optional<std::string> peer_user_id;
    std::string title;
    bool loading = true;  // its first page is awaited
};

//! Opens a conversation, resetting the conversation view; gives the typing withdrawal for the
//! conversation left, the first effect of every opening.
Effect open_conversation(AppState& state, Opening opening);

//! Withdraws a typing signal still standing for the open conversation.
Effect withdraw_typing(AppState& state);
//! Asks for the open conversation's storage switches.
Effect conversation_store_effect(const AppState& state);
//! Makes sure the open group, channel or voice conversation has its group key: none when it is
//! held, else the group-key task (or its failure when the identity cannot be loaded).
Effect group_key_effect(AppState& state);

//! After a sign-in: the account's identity and trust records, and the task that publishes the
//! public key. A failure shows in the conversation view's error line.
Effect unlock_local_history_vault(AppState& state);

//! What the encryption functions read of the open conversation.
crypto::HistoryContext history_context(const AppState& state);

//! The names the signed-in user is mentioned by: display name, then username.
std::vector<std::string> own_mention_names(const AppState& state);
//! A desktop notification, with the message sound unless the user is "dnd".
Effect notify_effect(const AppState& state, std::string summary, std::string body);

}  // namespace quorvane
