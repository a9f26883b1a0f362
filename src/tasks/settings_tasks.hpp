#pragma once
// The user settings' backend tasks: the profile, the avatar, the privacy switches, history
// storage and the other sessions. One result message each.
#include "runtime/asio.hpp"
#include "state/jobs/settings.hpp"
#include "state/msg/state_msg.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

//! The call's function, its reply read into the task's result message: the password change's
//! failure text as it came (the reducer cleans it), the profile's texts read back from its
//! arguments, a switch's value sent handed back, the reply's `killed` count of other sessions.
runtime::Task<StateMsg> run_settings_call(job::Call<SettingsTask> call);
//! Uploads the picture ("avatar.png" or "avatar.jpg") to the file store, then
//! "profile:setAvatarImage" with its key; `AvatarImageSet` with the picture's URL and bytes.
runtime::Task<StateMsg> task_profile_set_avatar_image(job::SetAvatarImage j);
//! "prefs:setPrivacyFlags" with the one switch changed; `PrivacyFlagsSet` with the change.
runtime::Task<StateMsg> task_prefs_set_privacy_flags(job::SetPrivacyFlag j);

}  // namespace quorvane::tasks
