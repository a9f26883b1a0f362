#pragma once
// Task requests of the friends and people area: one per friend action, the profile card's load,
// the background opening of online friends' direct conversations and the image downloads.
#include <optional>
#include <string>
#include <variant>

#include "net/client/api_handle.hpp"
#include "net/http/http_settings.hpp"

namespace quorvane {

namespace job {
//! "friends:searchPeople"; ends with `PeopleSearchDone`.
struct SearchPeople { client::ApiHandle client; std::string token; std::string query; };
//! "friends:sendRequest". From the search box (with its note, ends with `SendFriendRequestDone`)
//! or to a named user (never a note, ends with `SendFriendRequestToDone`).
struct SendFriendRequest {
    client::ApiHandle client;
    std::string token;
    std::string to_username;
    std::string note;  // sent only when not empty
    bool from_box = true;
};
//! "friends:respondRequest"; ends with `RespondFriendRequestDone`.
struct RespondFriendRequest { client::ApiHandle client; std::string token; std::string request_id; bool accept = false; };
//! "friends:respondAllIncoming"; ends with `RespondAllIncomingDone`.
struct RespondAllIncoming { client::ApiHandle client; std::string token; bool accept = false; };
//! "friends:cancelRequest"; ends with `CancelFriendRequestDone`.
struct CancelFriendRequest { client::ApiHandle client; std::string token; std::string request_id; };
//! "friends:removeFriend"; ends with `RemoveFriendDone`.
struct RemoveFriend { client::ApiHandle client; std::string token; std::string friend_user_id; };
//! "friends:blockUser"; ends with `BlockUserDone`.
struct BlockUser { client::ApiHandle client; std::string token; std::string user_id; };
//! "friends:unblockUser"; ends with `UnblockUserDone`.
struct UnblockUser { client::ApiHandle client; std::string token; std::string user_id; };
//! "friends:toggleFavorite"; ends with `ToggleFavoriteDone`.
struct ToggleFavorite { client::ApiHandle client; std::string token; std::string friend_user_id; };
//! "conversations:getOrCreateDirect" for an online friend; ends with `DirectConversationEnsured`.
struct EnsureDirectConversation { client::ApiHandle client; std::string token; std::string friend_user_id; };
//! "profile:getProfile"; ends with `DataVariant`.
struct GetProfile { client::ApiHandle client; std::string token; std::string user_id; };
//! One image download; ends with `AuthorizedRequestDone`. The token goes only to the backend's
//! own origin: an address from another user's record may point anywhere. An encrypted
//! attachment comes with its key and nonce and is decrypted before it is filed.
struct DownloadImage {
    std::string url;
    std::optional<std::string> token;
    std::string backend_base_url;
    client::HttpSettings http_settings;  // the backend client's (a fresh client per download)
    std::optional<std::string> att_key;
    std::optional<std::string> att_nonce;
};
}  // namespace job

using FriendsJob = std::variant<job::SearchPeople, job::SendFriendRequest, job::RespondFriendRequest,
                                job::RespondAllIncoming, job::CancelFriendRequest, job::RemoveFriend, job::BlockUser,
                                job::UnblockUser, job::ToggleFavorite, job::EnsureDirectConversation, job::GetProfile,
                                job::DownloadImage>;

}  // namespace quorvane
