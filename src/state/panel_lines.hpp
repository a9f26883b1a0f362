#pragma once
// The lines of the panels and windows beside the conversation: the friends panel, the profile
// card, the settings windows' notices, the server settings' roles and the staff console. Each cause has its words here; a failed call's are framed with what was asked.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/client/failure.hpp"
#include "state/areas/admin.hpp"
#include "state/areas/friends.hpp"
#include "state/areas/settings_window.hpp"

namespace quorvane {
struct AppState;
}

namespace quorvane::status {

//! The text of one friends panel cause; "{detail}" of a failed call is its failure's words.
std::string friends_text(const FriendsLine& line);
//! The friends panel's line; none while nothing is to be said.
std::optional<std::string> friends_text(const AppState& state);
//! The pattern of one friends cause, as the catalogue lists it.
std::string_view friends_pattern(FriendsCause cause);

//! Why the profile card could not be loaded.
std::string profile_error_text(const client::Failure& failure);
//! The profile card's error line; none while the card has none.
std::optional<std::string> profile_error_text(const AppState& state);

//! What a settings window's notice says: its text, or a failed call's words.
std::string notice_text(const Notice& notice);
//! The notice as the window shows it: a failed call's words made into its text.
std::optional<Notice> shown(const std::optional<Notice>& notice);
//! The words of a failed call of the settings windows.
std::string settings_failure_text(const SettingsFailure& failed);

//! The staff console's line: a check's text, or a failed call's words.
std::string admin_notice_text(const AdminNotice& notice);
//! The report queue's line.
std::string reports_text(const ReportsFailure& failed);

//! A failed call of the server settings' roles and channel permissions.
enum class RolesCause : std::uint8_t {
    OverwritesNotLoaded,
    OverwriteNotSaved,
    RoleNotCreated,
    RoleNotChanged,
    RoleNotDeleted,
    MemberRoleNotChanged,
};
//! What the server line says of a failed roles call.
std::string roles_text(RolesCause cause, const client::Failure& failure);

}  // namespace quorvane::status
