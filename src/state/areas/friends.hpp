#pragma once
// The friends area: the friends panel, the friends and requests, people search and blocks.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/client/failure.hpp"
#include "records/friend_records.hpp"
#include "records/people_records.hpp"
#include "records/request_records.hpp"
#include "records/user_records.hpp"
#include "state/social_stats.hpp"

namespace quorvane {

//! What the friends panel's line says: a step of the request sent from the search box, why the
//! box refused a name, or which call failed (its failure beside it).
enum class FriendsCause : std::uint8_t {
    Sending,
    RequestSent,
    EnterUsername,
    AlreadyFriends,
    CannotAddSelf,
    SearchFailed,
    RequestFailed,
    RespondFailed,
    RespondAllFailed,
    CancelFailed,
    RemoveFailed,
    BlockFailed,
    UnblockFailed,
    FavoriteFailed,
};

struct FriendsLine {
    FriendsCause cause = FriendsCause::Sending;
    //! The failure of a call's cause; empty for the others.
    client::Failure failure{};
    bool operator==(const FriendsLine&) const = default;
};

//! The friends panel, and the user's friends and requests as the live lists last delivered them.
struct FriendsState {
    std::string friends_filter;  // the "Filter friends" text, as typed
    std::vector<api::Friend> friends;
    std::vector<api::IncomingFriendRequest> incoming_requests;
    std::vector<api::OutgoingFriendRequest> outgoing_requests;
    SocialStats social_stats;
    std::vector<api::FriendSuggestion> suggestions;
    std::vector<api::UserBrief> blocked_users;
    bool incoming_requests_seen = false;  // the first delivery after start announces nothing
    std::uint8_t friends_tab = 0;          // 0 all, 1 online, 2 favourites
    std::uint32_t friends_page_openings = 0;  // each opening of the friends page reads the suggestions
    //! Reads of the friends list asked at once, beside its period: a history copy for a friend
    //! listed without a key waits for the key they may have published since.
    std::uint32_t list_asks = 0;
    std::optional<FriendsLine> friends_notice;  // the friends panel's one status or error line
    std::string people_search;             // the people search box, as typed
    std::vector<api::PeopleSearchResult> people_results;
    std::string friend_request_note;       // at most 200 characters
    bool friend_request_sending = false;   // a friend request is under way
    std::optional<std::string> block_confirm_user;  // whose block waits for confirmation
    //! Online friends whose direct conversation was asked for and has not shown up in the
    //! conversation list yet: not asked again meanwhile.
    std::set<std::string, std::less<>> direct_conversation_asked;
};

}  // namespace quorvane
