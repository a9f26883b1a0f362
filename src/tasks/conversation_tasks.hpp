#pragma once
// The conversation-opening tasks: each asks the backend for a conversation id and hands back,
// with it, what the reducer needs to open the conversation.
#include "runtime/asio.hpp"
#include "state/effect.hpp"

namespace quorvane::tasks {

runtime::Task<StateMsg> task_conversations_get_or_create_direct(job::GetOrCreateDirect job);
runtime::Task<StateMsg> task_conversations_open_support_dm(job::OpenSupportDm job);
runtime::Task<StateMsg> task_conversations_create_group(job::CreateGroup job);

}  // namespace quorvane::tasks
