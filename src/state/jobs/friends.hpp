#pragma once
// Task requests of the friends and people area: the friend actions, the profile card's load and
// the background opening of online friends' direct conversations (single calls), and the image
// downloads.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "net/client/api_handle.hpp"
#include "net/http/http_settings.hpp"
#include "state/area_variant.hpp"
#include "state/jobs/call.hpp"

namespace quorvane {

//! The single-call tasks of the friends area (`job::Call`); each names its function and result
//! message in src/tasks/friend_tasks.cpp.
enum class FriendTask : std::uint8_t {
    SearchPeople,              // "friends:searchPeople"; `PeopleSearchDone`
    SendFriendRequest,         // "friends:sendRequest" from the search box; `SendFriendRequestDone`
    SendFriendRequestTo,       // "friends:sendRequest" to a named user; `SendFriendRequestToDone`
    RespondFriendRequest,      // `RespondFriendRequestDone`
    RespondAllIncoming,        // `RespondAllIncomingDone`
    CancelFriendRequest,       // `CancelFriendRequestDone`
    RemoveFriend,              // `RemoveFriendDone`
    BlockUser,                 // `BlockUserDone`
    UnblockUser,               // `UnblockUserDone`
    ToggleFavorite,            // `ToggleFavoriteDone` for the friend in `target_id`
    EnsureDirectConversation,  // "conversations:getOrCreateDirect" for an online friend (`target_id`);
                               // `DirectConversationEnsured`
    GetProfile,                // "profile:getProfile"; `DataVariant`
};

namespace job {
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

using FriendsJobVariant = std::variant<job::Call<FriendTask>, job::DownloadImage>;
//! Its copies, moves and destruction are compiled once, in jobs/friends.cpp.
using FriendsJob = AreaVariant<FriendsJobVariant>;

}  // namespace quorvane
