/*
 * Turns the causes kept in the state into the sentences shown for the server area and the invite
 * scanner. A cause picks a fixed pattern, and the text functions then put the failure's words or
 * the server's name where the pattern has a placeholder. The overload that takes the whole state
 * looks up the current line and hands it to the one that takes a line. Nothing is stored or
 * changed here; the text is built anew on each call.
 */
#include "state/server_area_lines.hpp"

#include "state/app_state.hpp"
#include "state/failure_lines.hpp"
#include "state/status_lines.hpp"

namespace quorvane::status {

// The view points at a string literal, so it outlives the call. Placeholders are still in it;
// server_area_text fills them.
std::string_view server_area_pattern(ServerCause cause) {
    using C = ServerCause;
    switch (cause) {
        case C::EnterServerName: return "Enter a server name";
        case C::EnterChannelName: return "Enter a channel name";
        case C::OnlyOwnerRenames: return "Only the server owner can rename the server";
        case C::OnlyOwnerChangesIcon: return "Only the server owner can change the icon";
        case C::IconTooLarge: return "Icon must be under 2MB";
        case C::MuteNotTemporary: return "Server mute must be temporary";
        case C::PermissionNotStored: return "This permission can't be changed";
        case C::CreateFailed: return "Could not create the server: {detail}";
        case C::JoinFailed: return "Could not join the server: {detail}";
        case C::RenameFailed: return "Could not rename the server: {detail}";
        case C::InviteCodeFailed: return "Could not make a new invite code: {detail}";
        case C::KickFailed: return "Could not kick the member: {detail}";
        // The one pattern with both placeholders: the name Den and the detail "timed out" give:
        // Could not delete "Den": timed out.
        case C::DeleteFailed: return "Could not delete {name}: {detail}";
        case C::DescriptionFailed: return "Could not change the description: {detail}";
        case C::OwnershipFailed: return "Could not transfer the server: {detail}";
        case C::WelcomeChannelFailed: return "Could not change the welcome channel: {detail}";
        case C::InvitesPauseFailed: return "Could not pause the invites: {detail}";
        case C::InvitesResumeFailed: return "Could not resume the invites: {detail}";
        case C::IconFailed: return "Could not set the server icon: {detail}";
        case C::IconRemoveFailed: return "Could not remove the server icon: {detail}";
        case C::SlugFailed: return "Could not set the custom URL: {detail}";
        case C::SlugClearFailed: return "Could not clear the custom URL: {detail}";
        case C::MemberMuteFailed: return "Could not mute the member: {detail}";
        case C::MemberUnmuteFailed: return "Could not unmute the member: {detail}";
        case C::ChannelCreateFailed: return "Could not create the channel: {detail}";
        case C::ChannelRenameFailed: return "Could not rename the channel: {detail}";
        case C::ChannelDeleteFailed: return "Could not delete the channel: {detail}";
        case C::ChannelMoveFailed: return "Could not move the channel: {detail}";
        case C::OverwritesNotLoaded: return "Could not load the channel's permissions: {detail}";
        case C::OverwriteNotSaved: return "Could not change the channel's permission: {detail}";
        case C::RoleNotCreated: return "Could not create the role: {detail}";
        case C::RoleNotChanged: return "Could not change the role: {detail}";
        case C::RoleNotDeleted: return "Could not delete the role: {detail}";
        case C::MemberRoleNotChanged: return "Could not change the member's roles: {detail}";
        case C::RoomRefused: return "";  // the voice room's words (room_refusal_text)
    }
    // Reached only by a value that is no enumerator; the empty pattern then gives an empty text.
    return {};
}

std::string server_area_text(const ServerLine& line) {
    // Decided before the pattern is read, as this cause's pattern is empty. A refused join or
    // leave gives its bare detail, another room cause its full text.
    if (line.cause == ServerCause::RoomRefused) return line.room ? room_refusal_text(*line.room) : std::string();
    // The placeholders are filled from the pattern once, so a name or a detail that holds one
    // stays as it is.
    const std::string_view pattern = server_area_pattern(line.cause);
    std::string text;
    // Each branch moves `at` past what it consumed: 6 bytes for "{name}", 8 for "{detail}",
    // otherwise 1. A placeholder of another length needs its step changed with it.
    for (std::size_t at = 0; at < pattern.size();) {
        const std::string_view rest = pattern.substr(at);
        if (rest.starts_with("{name}")) {
            // A known name is quoted; an empty one becomes the plain words, so the sentence still
            // reads whole.
            text += line.server_name.empty() ? std::string("the server") : "\"" + line.server_name + "\"";
            at += 6;
        } else if (rest.starts_with("{detail}")) {
            text += failure_detail(line.failure);
            at += 8;
        } else {
            text += pattern[at++];
        }
    }
    return text;
}

std::optional<std::string> server_area_text(const AppState& state) {
    const auto& line = state.servers.server_line;
    // None means no line is set. A RoomRefused line without its room still gives a value, an empty
    // string.
    if (!line) return std::nullopt;
    return server_area_text(*line);
}

namespace {

std::string_view camera_pattern(platform::ScanFailure::Kind kind) {
    using K = platform::ScanFailure::Kind;
    switch (kind) {
        case K::NoSupport: return "no camera available: this client has no camera support";
        case K::NoCamera: return "no camera available: {detail}";
        case K::NotStarted: return "could not start camera stream: {detail}";
        case K::ReadFailed: return "camera read failed repeatedly: {detail}";
        case K::NoThread: return "could not start the camera: {detail}";
    }
    return {};
}

}  // namespace

std::string scan_text(const ScanStop& stop) {
    // Checked first: the camera's failure is not looked at when the scanned code was the reason.
    if (stop.not_a_link) return "That QR code is not a server link";
    std::string text(camera_pattern(stop.camera.kind));
    constexpr std::string_view detail = "{detail}";
    // Replaces the first placeholder only and does not search the inserted detail again.
    // NoSupport's pattern has none, so its text stays as it is and any detail is dropped.
    if (const auto at = text.find(detail); at != std::string::npos) text.replace(at, detail.size(), stop.camera.detail);
    return text;
}

}  // namespace quorvane::status
