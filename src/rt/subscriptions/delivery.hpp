#pragma once
// The result handlers of the live lists: each turns one reply of its backend function into one
// message on the app channel, decoded here so the reducer receives finished records. A backend
// error writes one line and pushes nothing, so the state keeps what it showed. Every handler
// returns false only when the app channel is closed. The handlers of lists kept for one server or
// conversation take its id (`scope`) and put it into their message.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/client/failure.hpp"
#include "records/value/backend_value.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::delivery {

bool deliver_pinned_messages(std::string_view function, api::BackendReply reply, const AppSender& tx,
                  std::string_view scope);
bool deliver_roles(std::string_view function, api::BackendReply reply, const AppSender& tx,
                  std::string_view scope);
bool deliver_blocked_users(std::string_view function, api::BackendReply reply, const AppSender& tx);
bool deliver_friends(std::string_view function, api::BackendReply reply, const AppSender& tx);
//! The friends list read with some friends' presence left out, for names after a notice or on the
//! period (`msg::FriendsLoaded::presence_read` false).
bool deliver_friend_names(std::string_view function, api::BackendReply reply, const AppSender& tx);
//! The members come as records from their dispatcher, with no reply value between.
bool deliver_members(std::vector<api::Member> members, const AppSender& tx, std::string_view scope);
bool deliver_my_servers(std::string_view function, api::BackendReply reply, const AppSender& tx);
bool deliver_channels(std::string_view function, api::BackendReply reply, const AppSender& tx,
                  std::string_view scope);
bool deliver_messages(std::string_view function, api::BackendReply reply, const AppSender& tx,
                  std::string_view scope);
bool deliver_my_permissions(std::string_view function, api::BackendReply reply, const AppSender& tx,
                  std::string_view scope);
bool deliver_incoming_requests(std::string_view function, api::BackendReply reply, const AppSender& tx);
bool deliver_admin_users(std::string_view function, api::BackendReply reply, const AppSender& tx);
//! The suggestions come as records from their dispatcher, with no reply value between.
bool deliver_suggestions(std::vector<api::FriendSuggestion> suggestions, const AppSender& tx);
bool deliver_voice_participants(std::string_view function, api::BackendReply reply, const AppSender& tx,
                  std::string_view scope);
bool deliver_social_stats(std::string_view function, api::BackendReply reply, const AppSender& tx);
bool deliver_conversations(std::string_view function, api::BackendReply reply, const AppSender& tx);
bool deliver_outgoing_requests(std::string_view function, api::BackendReply reply, const AppSender& tx);
//! The signed-in account, read as "auth:me" reads it.
bool deliver_own_account(std::string_view function, api::BackendReply reply, const AppSender& tx);

//! The memory of one message-list subscription: the page it delivered last, which the reducer
//! shares; the next page is compared with it here, off the network thread.
struct MessagePageMemory {
    std::shared_ptr<const std::vector<api::Message>> last;
};
//! Delivers the page shared, with how many leading messages it has in common with the last one.
bool deliver_messages(std::string_view function, api::BackendReply reply, const AppSender& tx,
                      std::string_view scope, MessagePageMemory& memory);
//! The conversation `scope`'s page did not come (`failure`): refused, unreadable, too large or not in time.
bool messages_page_failed(const client::Failure& failure, const AppSender& tx, std::string_view scope);

//! The memory of one peer-invite subscription: whose invites it accepts and what it delivered last.
struct InviteWatchState {
    std::string peer_user_id;
    std::string last_payload;
};

//! Delivers the peer's live-link invite once per new payload. Only an invite posted by the
//! conversation's peer and not yet expired is taken: anyone in the conversation can post one.
bool deliver_peer_invite(std::string_view function, api::BackendReply reply, InviteWatchState& state,
                         const AppSender& tx, std::int64_t now_ms);
bool deliver_peer_invite(std::string_view function, api::BackendReply reply, InviteWatchState& state,
                         const AppSender& tx);

}  // namespace quorvane::delivery
