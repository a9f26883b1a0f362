#include "state/panel_lines.hpp"

#include "state/app_state.hpp"
#include "state/failure_lines.hpp"

namespace quorvane::status {

std::string_view friends_pattern(FriendsCause cause) {
    using C = FriendsCause;
    switch (cause) {
        case C::Sending: return "Sending\u2026";
        case C::RequestSent: return "Request sent";
        case C::EnterUsername: return "Enter a username";
        case C::AlreadyFriends: return "You're already friends";
        case C::CannotAddSelf: return "You can't add yourself";
        case C::SearchFailed: return "Could not search for people: {detail}";
        case C::RequestFailed: return "Could not send the friend request: {detail}";
        case C::RespondFailed: return "Could not answer the friend request: {detail}";
        case C::RespondAllFailed: return "Could not answer the friend requests: {detail}";
        case C::CancelFailed: return "Could not cancel the friend request: {detail}";
        case C::RemoveFailed: return "Could not remove the friend: {detail}";
        case C::BlockFailed: return "Could not block the user: {detail}";
        case C::UnblockFailed: return "Could not unblock the user: {detail}";
        case C::FavoriteFailed: return "Could not change the favorite: {detail}";
    }
    return {};
}

std::string friends_text(const FriendsLine& line) { return framed(friends_pattern(line.cause), line.failure); }

std::optional<std::string> friends_text(const AppState& state) {
    const auto& line = state.friends.friends_notice;
    if (!line) return std::nullopt;
    return friends_text(*line);
}

std::string profile_error_text(const client::Failure& failure) {
    return framed("Could not load the profile: {detail}", failure);
}

std::optional<std::string> profile_error_text(const AppState& state) {
    const auto& failure = state.profile.profile_error;
    if (!failure) return std::nullopt;
    return profile_error_text(*failure);
}

}  // namespace quorvane::status
