#pragma once
// The friend and block tasks, the profile card's load, the background opening of an online
// friend's direct conversation and the image download. One call each, one result message each.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "runtime/asio.hpp"
#include "state/jobs/friends.hpp"
#include "state/msg/state_msg.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

//! "friends:searchPeople"; the records of the reply's Array (an error reply reads as none), or
//! the cleaned failure text.
runtime::Task<StateMsg> task_friends_search_people(client::ApiHandle client, std::string token, std::string query);
//! "friends:sendRequest" with the note only when it is not empty; `SendFriendRequestDone` or,
//! for a request to a named user, `SendFriendRequestToDone`.
runtime::Task<StateMsg> task_friends_send_request(job::SendFriendRequest job);
runtime::Task<StateMsg> task_friends_respond_request(client::ApiHandle client, std::string token,
                                                     std::string request_id, bool accept);
//! The reply's `count`, saturated to 32 bits.
runtime::Task<StateMsg> task_friends_respond_all_incoming(client::ApiHandle client, std::string token, bool accept);
runtime::Task<StateMsg> task_friends_cancel_request(client::ApiHandle client, std::string token, std::string request_id);
runtime::Task<StateMsg> task_friends_remove_friend(client::ApiHandle client, std::string token, std::string user_id);
runtime::Task<StateMsg> task_friends_block_user(client::ApiHandle client, std::string token, std::string user_id);
//! Reports a refused unblock, as the other actions report theirs.
runtime::Task<StateMsg> task_friends_unblock_user(client::ApiHandle client, std::string token, std::string user_id);
//! The friend and the reply's `favorite` (a missing key false, a non-Boolean true).
runtime::Task<StateMsg> task_friends_toggle_favorite(client::ApiHandle client, std::string token, std::string user_id);
//! "conversations:getOrCreateDirect"; `DirectConversationEnsured` with the friend.
runtime::Task<StateMsg> task_conversations_get_or_create_direct_2(client::ApiHandle client, std::string token,
                                                                  std::string friend_user_id);
//! "profile:getProfile" for `userId`; `DataVariant` with the profile or the error as it came.
runtime::Task<StateMsg> task_profile_get_profile(client::ApiHandle client, std::string token, std::string user_id);
//! The new favourite flag of a toggle's reply: a Boolean `favorite` as it is, any other kind
//! true, none false; every error text cleaned, and a Value that is not an Object "Unexpected
//! server response".
std::expected<bool, std::string> read_favorite(client::Outcome outcome);
//! The number of answered requests: `count` saturated to 32 bits (a missing or non-number 0);
//! errors as above.
std::expected<std::uint32_t, std::string> read_answered_count(client::Outcome outcome);

//! GETs one image; `AuthorizedRequestDone`.
runtime::Task<StateMsg> download_authorized(job::DownloadImage job);

}  // namespace quorvane::tasks
