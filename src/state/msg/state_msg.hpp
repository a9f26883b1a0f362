#pragma once
// The messages of the app channel. Variants are grouped by area; StateMsg is the variant of the
// areas, so no single translation unit instantiates hundreds of alternatives. Areas join as the
// parts that send and reduce them are built.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "records/admin_records.hpp"
#include "records/call_records.hpp"
#include "records/channel_records.hpp"
#include "records/conversation_records.hpp"
#include "records/friend_records.hpp"
#include "records/member_records.hpp"
#include "records/message_records.hpp"
#include "records/people_records.hpp"
#include "records/request_records.hpp"
#include "records/server_records.hpp"
#include "records/user_records.hpp"
#include "runtime/sender.hpp"
#include "state/msg/admin.hpp"
#include "state/msg/calls.hpp"
#include "state/msg/connection.hpp"
#include "state/msg/conversations.hpp"
#include "state/msg/crypto.hpp"
#include "state/msg/friends.hpp"
#include "state/msg/links.hpp"
#include "state/msg/messages.hpp"
#include "state/msg/peer.hpp"
#include "state/msg/roles.hpp"
#include "state/msg/servers.hpp"
#include "state/msg/settings.hpp"
#include "state/msg/window.hpp"

namespace quorvane {

//! The four friend counters, each 0 when the backend gave none.
struct SocialStats {
    std::uint32_t friends_total = 0;
    std::uint32_t friends_online = 0;
    std::uint32_t incoming_pending = 0;
    std::uint32_t outgoing_pending = 0;
    bool operator==(const SocialStats&) const = default;
};

namespace msg {

// Subscription results: each list message carries one list in the reply's order. A list kept
// for one server or conversation also names it, so a reply that arrives after the user chose
// another is dropped rather than shown under the wrong one.
struct PeerInviteLoaded { std::string peer_user_id; std::string invite; };
struct FriendsLoaded { std::vector<api::Friend> friends; };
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
struct PinnedMessagesLoaded { std::vector<api::Message> messages; std::string conversation_id; };
struct MyServersLoaded { std::vector<api::Server> servers; };
struct ChannelsLoaded { std::vector<api::Channel> channels; std::string server_id; };
struct MembersLoaded { std::vector<api::Member> members; std::string server_id; };
struct VoiceParticipantsLoaded { std::vector<api::UserBrief> users; std::string conversation_id; };
struct RolesLoaded { std::vector<api::Role> roles; std::string server_id; };
struct MyPermissionsLoaded { std::uint32_t mask = 0; std::string server_id; };
//! The current call after each change; none when there is no call.
struct MyCallLoaded { std::optional<api::MyCall> call; };
//! The names typing in a conversation, sorted, without duplicates.
struct SubscriptionSelectEvent { std::vector<std::string> names; std::string conversation_id; };
//! One image download: its address, and the bytes or the error text.
//! The "tray-subscription": an event of the tray icon.
struct TrayEventReceived { TrayEvent event; };
struct AuthorizedRequestDone {
    std::string url;
    std::expected<std::vector<std::uint8_t>, std::string> result;
};

}  // namespace msg

using ResultMsg = std::variant<msg::PeerInviteLoaded, msg::FriendsLoaded, msg::IncomingRequestsLoaded,
                               msg::OutgoingRequestsLoaded, msg::SocialStatsLoaded, msg::SuggestionsLoaded,
                               msg::BlockedUsersLoaded, msg::ConversationsLoaded, msg::AdminUsersLoaded,
                               msg::MessagesLoaded, msg::PinnedMessagesLoaded, msg::MyServersLoaded,
                               msg::ChannelsLoaded, msg::MembersLoaded, msg::VoiceParticipantsLoaded,
                               msg::RolesLoaded, msg::MyPermissionsLoaded, msg::MyCallLoaded,
                               msg::SubscriptionSelectEvent, msg::AuthorizedRequestDone,
                               msg::TrayEventReceived>;

using StateMsgVariant = std::variant<ConnectionMsg, WindowMsg, LinksMsg, ResultMsg, FriendsMsg, CallsMsg, SettingsMsg,
                                     CryptoMsg, ConversationsMsg, MessagesMsg, AdminMsg, ServersMsg, RolesMsg, PeerMsg>;

//! Every message the reducer takes. A class of its own rather than an alias so that its copies,
//! moves and destruction are compiled once (state_msg.cpp): a file that only hands a message on
//! does not instantiate them for every alternative. std::visit, get and holds_alternative take
//! it as the variant it is.
struct StateMsg : StateMsgVariant {
    using StateMsgVariant::StateMsgVariant;
    StateMsg();
    StateMsg(const StateMsg&);
    StateMsg(StateMsg&&) noexcept;
    StateMsg& operator=(const StateMsg&);
    StateMsg& operator=(StateMsg&&) noexcept;
    ~StateMsg();
};

//! The sending end of the app channel: never blocks; false when the loop has ended.
using AppSender = runtime::Sender<StateMsg>;

}  // namespace quorvane
