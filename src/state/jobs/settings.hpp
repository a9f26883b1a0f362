#pragma once
// Task requests of the settings and privacy area.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "net/client/api_handle.hpp"
#include "platform/desktop.hpp"
#include "state/area_variant.hpp"
#include "state/jobs/call.hpp"
#include "state/msg/settings.hpp"

namespace quorvane {

//! The single-call tasks of the settings and privacy area (`job::Call`, read in
//! src/tasks/settings_tasks.cpp).
enum class SettingsTask : std::uint8_t {
    ChangePassword,        // "auth:changePassword" with both passwords as typed; `PasswordChanged`
    UpdateProfile,         // "profile:updateProfile" with the texts; `ProfileSaved` carrying them back
    RemoveAvatarImage,     // "profile:removeAvatarImage"; `AvatarImageRemoved`
    SetStoreChatHistory,   // "prefs:setStoreChatHistory", the value sent as `flag`; `StoreChatHistorySet`
    SignOutOtherSessions,  // "prefs:signOutOtherSessions"; `OtherSessionsSignedOut`
    SetConversationStore,  // "prefs:setConversationStore", the value sent as `flag`; `ConversationStoreSet`
};

namespace job {
//! The image dialog for the avatar (at most 2 MiB); ends with `AvatarImagePicked`.
struct PickAvatarImage { platform::DesktopHandle desktop; };
//! Uploads the picked avatar and makes it the account's; ends with `AvatarImageSet`.
struct SetAvatarImage { client::ApiHandle client; PickedImage image; };
//! "prefs:setPrivacyFlags" with the one switch of `change`; ends with `PrivacyFlagsSet`, which
//! carries the change back to undo it when refused.
struct SetPrivacyFlag { client::ApiHandle client; std::string token; msg::PrivacyChange change; };
}  // namespace job

using SettingsJobVariant = std::variant<job::Call<SettingsTask>, job::PickAvatarImage, job::SetAvatarImage,
                                        job::SetPrivacyFlag>;
//! Its copies, moves and destruction are compiled once, in jobs/settings.cpp.
using SettingsJob = AreaVariant<SettingsJobVariant>;

}  // namespace quorvane
