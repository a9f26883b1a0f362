#pragma once
// The friend and block tasks, the profile card's load and the background opening of an online
// friend's direct conversation (one call each, one result message each), and the image download.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "runtime/asio.hpp"
#include "state/jobs/friends.hpp"
#include "state/msg/state_msg.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

//! The call's function, its reply read into the task's result message (the table in
//! friend_tasks.cpp).
runtime::Task<StateMsg> run_friend_call(job::Call<FriendTask> call);
//! The new favourite flag of a toggle's reply: a Boolean `favorite` as it is, any other kind
//! true, none false; the call's failure, and a Value that is not an Object a BadReply.
std::expected<bool, client::Failure> read_favorite(client::Outcome outcome);
//! The number of answered requests: `count` saturated to 32 bits (a missing or non-number 0);
//! failures as above.
std::expected<std::uint32_t, client::Failure> read_answered_count(client::Outcome outcome);

//! GETs one image; `AuthorizedRequestDone`.
runtime::Task<StateMsg> download_authorized(job::DownloadImage job);

}  // namespace quorvane::tasks
