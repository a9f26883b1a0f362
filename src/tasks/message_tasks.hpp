#pragma once
// The message tasks: the three send roads, edit, remove, purge, pin, react, report, search and
// the clearing of a conversation's stored history. One result message each.
#include <cstddef>

#include "runtime/asio.hpp"
#include "state/effect.hpp"

namespace quorvane::tasks {

//! The most passes a clear makes; a backend that never says it is done is stopped here.
inline constexpr std::size_t clear_pass_limit = 100;

runtime::Task<StateMsg> task_messages_send(job::SendHistoryCopy job);
runtime::Task<StateMsg> task_messages_send_3(job::SendMessage job);
//! The conversation's newest page as `SentChecked`, or the cleaned error.
runtime::Task<StateMsg> task_messages_check_sent(job::CheckSent job);
runtime::Task<StateMsg> task_messages_edit(job::EditMessage job);
runtime::Task<StateMsg> task_messages_remove(job::RemoveMessage job);
runtime::Task<StateMsg> task_messages_pin(job::PinMessage job);
runtime::Task<StateMsg> task_messages_toggle_reaction(job::ToggleReaction job);
//! Clears in passes until the backend says it is done, at most `pass_limit` of them.
runtime::Task<StateMsg> task_messages_clear_conversation(job::ClearConversation job,
                                                         std::size_t pass_limit = clear_pass_limit);
runtime::Task<StateMsg> task_reports_report_message(job::ReportMessage job);
//! "messages:search": the hits of an Array reply; any other reply is no hits, and only a failed
//! call is an error. The result names the query it answers.
runtime::Task<StateMsg> task_messages_search(job::SearchMessages job);

}  // namespace quorvane::tasks
