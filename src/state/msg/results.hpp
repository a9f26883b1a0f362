#pragma once
// The deliveries of the live lists (subscription results) and of the image and tray helpers.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <utility>
#include <vector>

#include "net/client/failure.hpp"
#include "state/areas/chat_line.hpp"
#include "records/admin_records.hpp"
#include "records/call_records.hpp"
#include "records/channel_records.hpp"
#include "records/conversation_records.hpp"
#include "records/friend_records.hpp"
#include "records/member.hpp"
#include "records/message_records.hpp"
#include "records/people_records.hpp"
#include "records/request_records.hpp"
#include "records/server_records.hpp"
#include "records/user_records.hpp"
#include "state/area_variant.hpp"
#include "state/member_seen.hpp"
#include "state/msg/window.hpp"
#include "state/social_stats.hpp"

namespace quorvane {

namespace msg {

// Subscription results: each list message carries one list in the reply's order. A list kept
// for one server or conversation also names it, so a reply that arrives after the user chose
// another is dropped rather than shown under the wrong one.
struct PeerInviteLoaded { std::string peer_user_id; std::string invite; };
struct FriendsLoaded {
    std::vector<api::Friend> friends;
    //! False for a read of names after a notice, or the period's that leaves out friends whom
    //! notices had looked up: a friend the state holds whom the list gives no presence keeps the
    //! presence it holds (their look-ups bring it).
    bool presence_read = true;
};
struct IncomingRequestsLoaded { std::vector<api::IncomingFriendRequest> requests; };
struct OutgoingRequestsLoaded { std::vector<api::OutgoingFriendRequest> requests; };
struct SocialStatsLoaded { SocialStats stats; };
struct SuggestionsLoaded { std::vector<api::FriendSuggestion> suggestions; };
struct BlockedUsersLoaded { std::vector<api::UserBrief> users; };
struct ConversationsLoaded { std::vector<api::Conversation> conversations; };
struct AdminUsersLoaded { std::vector<api::AdminUser> users; };
//! A page of the open conversation, oldest first. The live query shares the page it delivers
//! (`page`, with `messages` left empty) and keeps it to compare the next one with: `kept`
//! leading messages equal those of the page it delivered before (`follows`), so a list made
//! from that page keeps them and takes only the rest.
struct MessagesLoaded {
    std::vector<api::Message> messages;
    std::string conversation_id;
    std::shared_ptr<const std::vector<api::Message>> page{};
    std::size_t kept = 0;
    const void* follows = nullptr;
};
//! The open conversation's page did not come (refused, cut off, too large, too slow): `why`.
//! The live query asks again on its back-off.
struct MessagesPageFailed {
    std::string conversation_id;
    PageFailure why = PageFailure::NoAnswer;
};
struct PinnedMessagesLoaded { std::vector<api::Message> messages; std::string conversation_id; };
struct MyServersLoaded { std::vector<api::Server> servers; };
struct ChannelsLoaded { std::vector<api::Channel> channels; std::string server_id; };
struct MembersLoaded { std::vector<api::Member> members; std::string server_id; };
//! The member column's presence is worth asking again: for `user_id` (a presence notice that
//! named them), or for the rows in view when it is empty (the period, a notice naming nobody).
//! A notice may bring the member's name and picture as they are now. The period leaves out the
//! users of `looked_up`: notices named them since its last tick, with the socket open all along,
//! and had them looked up.
struct MemberPresenceNoticed {
    std::string server_id;
    std::string user_id;
    std::optional<std::string> display_name{};
    std::optional<std::string> avatar_key{};
    std::set<std::string, std::less<>> looked_up{};
};
//! What a presence look-up answered of one user beside the time: the backend's presence text as
//! it said it ("" for none), and the name, picture and status line where the answer gave them.
struct LookedUser {
    std::string user_id;
    std::string presence;
    std::int64_t last_seen_at = 0;  // milliseconds, as a friend record keeps it
    std::optional<std::string> display_name{};
    std::optional<std::string> avatar_url{};  // "": none
    std::optional<std::string> status_message{};
    std::optional<std::string> public_key{};  // the end-to-end key they published ("": none)
};
//! The presence looked up for members of `server_id` (a last-seen time of 0: none known), and of
//! the other people shown (`server_id` "" when no server is). A look-up that got no answer (none
//! came, refused, cut) tells nothing: its id is in `unanswered`, not in `seen`.
struct MemberPresenceLooked {
    std::string server_id;
    std::vector<std::pair<std::string, MemberSeen>> seen;
    std::vector<LookedUser> users{};  // those whose look-up was answered
    std::vector<std::string> unanswered{};
};
struct VoiceParticipantsLoaded { std::vector<api::UserBrief> users; std::string conversation_id; };
struct RolesLoaded { std::vector<api::Role> roles; std::string server_id; };
struct MyPermissionsLoaded { std::uint32_t mask = 0; std::string server_id; };
//! The signed-in account as the backend holds it now: a staff role given or taken meanwhile.
struct OwnAccountLoaded { api::OwnUser user; };
//! The current call after each change; none when there is no call.
struct MyCallLoaded { std::optional<api::MyCall> call; };
//! The names typing in a conversation, sorted, without duplicates.
struct SubscriptionSelectEvent { std::vector<std::string> names; std::string conversation_id; };
//! The "tray-subscription": an event of the tray icon.
struct TrayEventReceived { TrayEvent event; };
//! One image download: its address, and the bytes or why not.
struct AuthorizedRequestDone {
    std::string url;
    std::expected<std::vector<std::uint8_t>, client::Failure> result;
};

}  // namespace msg

using ResultMsgVariant = std::variant<msg::PeerInviteLoaded, msg::FriendsLoaded, msg::IncomingRequestsLoaded,
                                      msg::OutgoingRequestsLoaded, msg::SocialStatsLoaded, msg::SuggestionsLoaded,
                                      msg::BlockedUsersLoaded, msg::ConversationsLoaded, msg::AdminUsersLoaded,
                                      msg::MessagesLoaded, msg::MessagesPageFailed, msg::PinnedMessagesLoaded,
                                      msg::MyServersLoaded,
                                      msg::ChannelsLoaded, msg::MembersLoaded, msg::VoiceParticipantsLoaded,
                                      msg::RolesLoaded, msg::MyPermissionsLoaded, msg::MyCallLoaded,
                                      msg::SubscriptionSelectEvent, msg::AuthorizedRequestDone,
                                      msg::TrayEventReceived, msg::OwnAccountLoaded, msg::MemberPresenceNoticed,
                                      msg::MemberPresenceLooked>;
using ResultMsg = AreaVariant<ResultMsgVariant>;

}  // namespace quorvane
