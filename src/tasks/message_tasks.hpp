#pragma once
// The message tasks: the three send roads, edit, remove, purge, pin, react, report, search and
// the clearing of a conversation's stored history. One result message each.
#include <cstddef>

#include "runtime/asio.hpp"
#include "state/job.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::tasks {

//! The most passes a clear makes; a backend that never says it is done is stopped here.
inline constexpr std::size_t clear_pass_limit = 100;

runtime::Task<StateMsg> task_messages_send(job::SendHistoryCopy job);
runtime::Task<StateMsg> task_messages_send_3(job::SendMessage job);
//! The call's function, its reply read into the task's result message. A check of what was sent
//! gives the conversation's newest page as `SentChecked`, or the call's failure; a search gives
//! the hits of an Array reply, any other reply being no hits and only a failed call an error.
runtime::Task<StateMsg> run_message_call(job::Call<MessageTask> call);
//! Clears in passes until the backend says it is done, at most `pass_limit` of them.
runtime::Task<StateMsg> task_messages_clear_conversation(job::ClearConversation job,
                                                         std::size_t pass_limit = clear_pass_limit);

}  // namespace quorvane::tasks
