#pragma once
// Friends and people: the friends panel, friend requests, blocks, people search, favourites, the
// own presence and the profile card, with the results of their tasks.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "net/client/failure.hpp"
#include "records/people_records.hpp"
#include "records/user_records.hpp"
#include "state/area_variant.hpp"

namespace quorvane {

namespace msg {
//! The friends panel's filter text, as typed.
struct MainViewInput5Changed { std::string text; };
//! The friends list's filter: 0 all, 1 online, 2 favourites (the sender maps anything else to 0).
struct SetFriendsTab { std::uint8_t tab = 0; };

struct PeopleSearchChanged { std::string text; };
//! The answer to a people search for `query` (the text as sent).
struct PeopleSearchDone {
    std::expected<std::vector<api::PeopleSearchResult>, client::Failure> result;
    std::string query{};
};
struct FriendRequestNoteChanged { std::string text; };
//! Sends a request to the name in the people search box, with the note.
struct SendFriendRequest {};
struct SendFriendRequestDone { std::optional<client::Failure> error; };
//! Sends a request to a listed person or the profile card's user, by user name.
struct SendFriendRequestTo { std::string username; };
struct SendFriendRequestToDone { std::optional<client::Failure> error; };
struct RespondFriendRequest { std::string request_id; bool accept = false; };
struct RespondFriendRequestDone { std::optional<client::Failure> error; };
//! "Accept all" (true) or "Decline all" (false).
struct RespondAllIncoming { bool accept = false; };
//! How many requests were answered, or why not.
struct RespondAllIncomingDone { std::expected<std::uint32_t, client::Failure> result; };
struct CancelFriendRequest { std::string request_id; };
struct CancelFriendRequestDone { std::optional<client::Failure> error; };
struct RemoveFriend { std::string user_id; };
struct RemoveFriendDone { std::optional<client::Failure> error; };

// Blocking takes two steps: ask, then confirm (or cancel).
struct AskBlockUser { std::string user_id; };
struct CancelBlockUser {};
struct BlockUser { std::string user_id; };
struct BlockUserDone { std::optional<client::Failure> error; };
struct UnblockUser { std::string user_id; };
struct UnblockUserDone { std::optional<client::Failure> error; };

struct ToggleFavorite { std::string user_id; };
//! The friend's user id and the new favourite flag, or why not.
struct ToggleFavoriteDone { std::expected<std::pair<std::string, bool>, client::Failure> result; };

//! Steps the own presence: online, idle, dnd, invisible, online.
struct SetPresenceStatus {};

//! Opens the profile card of a user.
struct OpenProfile { std::string user_id; };
//! The profile card's load: the profile, or why not.
struct DataVariant {
    std::expected<api::UserProfile, client::Failure> result;
    std::string user_id{};  // whose profile was asked for
};
//! Closes the profile card.
struct ProfileCardAction {};
}  // namespace msg

using FriendsMsgVariant =
           std::variant<msg::MainViewInput5Changed, msg::SetFriendsTab, msg::PeopleSearchChanged, msg::PeopleSearchDone,
                        msg::FriendRequestNoteChanged, msg::SendFriendRequest, msg::SendFriendRequestDone,
                        msg::SendFriendRequestTo, msg::SendFriendRequestToDone, msg::RespondFriendRequest,
                        msg::RespondFriendRequestDone, msg::RespondAllIncoming, msg::RespondAllIncomingDone,
                        msg::CancelFriendRequest, msg::CancelFriendRequestDone, msg::RemoveFriend, msg::RemoveFriendDone,
                        msg::AskBlockUser, msg::CancelBlockUser, msg::BlockUser, msg::BlockUserDone, msg::UnblockUser,
                        msg::UnblockUserDone, msg::ToggleFavorite, msg::ToggleFavoriteDone, msg::SetPresenceStatus,
                        msg::OpenProfile, msg::DataVariant, msg::ProfileCardAction>;
using FriendsMsg = AreaVariant<FriendsMsgVariant>;

}  // namespace quorvane
