#pragma once
// The user settings' backend tasks: the profile, the avatar, the privacy switches, history
// storage and the other sessions. One result message each.
#include "runtime/asio.hpp"
#include "state/jobs/settings.hpp"
#include "state/msg/state_msg.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

//! "profile:updateProfile"; `ProfileSaved` with the texts sent.
runtime::Task<StateMsg> task_profile_update_profile(job::UpdateProfile j);
//! Uploads the picture ("avatar.png" or "avatar.jpg") to the file store, then
//! "profile:setAvatarImage" with its key; `AvatarImageSet` with the picture's URL and bytes.
runtime::Task<StateMsg> task_profile_set_avatar_image(job::SetAvatarImage j);
//! "profile:removeAvatarImage"; `AvatarImageRemoved`.
runtime::Task<StateMsg> task_profile_remove_avatar_image(job::RemoveAvatarImage j);
//! "prefs:setPrivacyFlags" with the one switch changed; `PrivacyFlagsSet` with the change.
runtime::Task<StateMsg> task_prefs_set_privacy_flags(job::SetPrivacyFlag j);
//! "prefs:setStoreChatHistory"; `StoreChatHistorySet` with the value sent.
runtime::Task<StateMsg> task_prefs_set_store_chat_history(job::SetStoreChatHistory j);
//! "prefs:signOutOtherSessions"; `OtherSessionsSignedOut` with the reply's `killed` count.
runtime::Task<StateMsg> task_prefs_sign_out_other_sessions(job::SignOutOtherSessions j);
//! "prefs:setConversationStore"; `ConversationStoreSet` with the value sent, or the error.
runtime::Task<StateMsg> task_prefs_set_conversation_store(job::SetConversationStore j);

}  // namespace quorvane::tasks
