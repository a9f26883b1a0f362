#pragma once
// What the conversation and message handlers share beyond the opening itself
// (state/conversation_opening.hpp): the account's history vault, the encryption context of the
// open conversation and the user's notifications.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/history.hpp"
#include "crypto/stores/key_publication.hpp"
#include "state/app_state.hpp"
#include "state/conversation_opening.hpp"
#include "state/effect.hpp"

namespace quorvane {

//! After a sign-in: the job that loads the account's identity, trust records and group keys
//! (`VaultUnlocked` then publishes the public key, or shows the failure in the conversation
//! view's error line).
Effect unlock_local_history_vault(AppState& state);

//! The note for the record beside the signed-in account's key (`job::NoteKeyPublication`); none
//! before the account's key is known.
Effect note_own_key(const AppState& state, crypto::KeyNote note);

//! What the direct-history jobs read of the open direct conversation; none when no direct
//! conversation with a peer is open or no one is signed in.
std::optional<crypto::DirectHistory> direct_history(const AppState& state);
//! The same for the direct conversation `conversation_id` with `peer_user_id`, open or not.
crypto::DirectHistory direct_history_for(const AppState& state, const std::string& conversation_id,
                                         const std::string& peer_user_id);
//! Decrypts a page of the open group, channel or voice conversation with the key held; a page
//! of another kind stays as it is (a direct one is decrypted by a job).
void decrypt_with_held_key(const AppState& state, std::vector<api::Message>& messages);
//! Shows the stores' lines for the user (a file kept aside, a failed save) as the toast.
void show_store_notices(AppState& state, const std::vector<std::string>& notices);

//! Each message of the open conversation under the name its author goes by now, as this client
//! knows it: the account's own, the open server's members in a channel, the friends elsewhere. A
//! name changed since a message was sent follows there, whatever the page says.
void follow_author_names(const AppState& state, std::vector<api::Message>& messages);

//! The names the signed-in user is mentioned by: display name, then username.
std::vector<std::string> own_mention_names(const AppState& state);
//! Whether the chat panel shows this conversation now: the open one, on its side of the sidebar,
//! and for a channel only beside its own server (the shown server's channels hold it).
bool conversation_on_screen(const AppState& state, std::string_view conversation_id);
//! A conversation's name as the sidebar shows it: a channel of the shown server by its current
//! name, else `listed` (the conversation list's title, which a backend may keep from creation).
std::string conversation_name(const AppState& state, std::string_view conversation_id, const std::string& listed);
//! The server a channel conversation belongs to, whichever server is shown: the shown server when
//! its channels hold it, else the server the conversation list names for it, else the server whose
//! welcome channel it is. None for a conversation outside servers (or not known to be a channel).
std::optional<std::string> channel_server(const AppState& state, std::string_view conversation_id);
//! A desktop notification, with the message sound unless the user is "dnd"; a click on it opens
//! the conversation, in its own server when it is a channel (`server_id` when it was looked up,
//! else `channel_server`).
Effect notify_effect(const AppState& state, std::string summary, std::string body,
                     std::optional<std::string> conversation_id = std::nullopt,
                     std::optional<std::string> server_id = std::nullopt);

}  // namespace quorvane
