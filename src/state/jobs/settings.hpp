#pragma once
// Task requests of the settings and privacy area.
#include <cstddef>
#include <string>
#include <variant>

#include "net/client/api_handle.hpp"
#include "platform/desktop.hpp"
#include "state/msg/settings.hpp"

namespace quorvane {

namespace job {
//! "auth:changePassword" with both passwords as typed; ends with `PasswordChanged`.
struct ChangePassword {
    client::ApiHandle client;
    std::string token;
    std::string current_password;
    std::string new_password;
};
//! "profile:updateProfile" with the texts; ends with `ProfileSaved` carrying them back.
struct UpdateProfile { client::ApiHandle client; std::string token; ProfileTexts texts; };
//! The image dialog for the avatar (at most 2 MiB); ends with `AvatarImagePicked`.
struct PickAvatarImage { platform::DesktopHandle desktop; };
//! Uploads the picked avatar and makes it the account's; ends with `AvatarImageSet`.
struct SetAvatarImage { client::ApiHandle client; PickedImage image; };
//! "profile:removeAvatarImage"; ends with `AvatarImageRemoved`.
struct RemoveAvatarImage { client::ApiHandle client; std::string token; };
//! "prefs:setPrivacyFlags" with the one switch of `change`; ends with `PrivacyFlagsSet`.
struct SetPrivacyFlag { client::ApiHandle client; std::string token; msg::PrivacyChange change; };
//! "prefs:setStoreChatHistory"; ends with `StoreChatHistorySet`.
struct SetStoreChatHistory { client::ApiHandle client; std::string token; bool store = true; };
//! "prefs:signOutOtherSessions"; ends with `OtherSessionsSignedOut`.
struct SignOutOtherSessions { client::ApiHandle client; std::string token; };
//! "prefs:setConversationStore"; ends with `ConversationStoreSet`.
struct SetConversationStore {
    client::ApiHandle client;
    std::string token;
    std::string conversation_id;
    bool store = true;
};
}  // namespace job

using SettingsJob = std::variant<job::ChangePassword, job::UpdateProfile, job::PickAvatarImage, job::SetAvatarImage,
                                 job::RemoveAvatarImage, job::SetPrivacyFlag, job::SetStoreChatHistory,
                                 job::SignOutOtherSessions, job::SetConversationStore>;

}  // namespace quorvane
