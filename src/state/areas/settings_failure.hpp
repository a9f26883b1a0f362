#pragma once
// Why a call of the settings windows (the bots page too) failed: which one it was and its failure, whose words the
// lines make (status::notice_text).
#include <cstdint>

#include "net/client/failure.hpp"

namespace quorvane {

//! Why a new avatar was not set: the avatar endpoint and the file upload after it both failed,
//! the profile change that names the uploaded file failed, or a reply left the picture no address.
struct AvatarFailure {
    enum class Step : std::uint8_t { Setting, BothUploads, NoUrl };
    Step step = Step::Setting;
    //! BothUploads: the avatar endpoint's; Setting: the profile change's.
    client::Failure failure{};
    //! BothUploads: the file upload's.
    client::Failure fallback{};
    bool operator==(const AvatarFailure&) const = default;
};

//! The call of the settings windows that failed.
enum class SettingsCause : std::uint8_t {
    PasswordFailed,
    ProfileFailed,
    AvatarFailed,
    AvatarRemoveFailed,
    PrivacyFailed,
    PresenceFailed,
    HistoryFailed,
    SessionsFailed,
    BotCreateFailed,
    BotsListFailed,
    BotInviteFailed,
    BotTokenFailed,
    BotDeleteFailed,
};

struct SettingsFailure {
    SettingsCause cause = SettingsCause::PasswordFailed;
    client::Failure failure{};
    //! The avatar's steps (AvatarFailed); `failure` is then its `failure`.
    AvatarFailure avatar{};
    bool operator==(const SettingsFailure&) const = default;
};

}  // namespace quorvane
