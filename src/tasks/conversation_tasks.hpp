#pragma once
// The conversation-opening tasks: each asks the backend for a conversation id and hands back,
// with it, what the reducer needs to open the conversation.
#include "runtime/asio.hpp"
#include "state/effect.hpp"

namespace quorvane::tasks {

//! The call's function; the conversation id of a text reply, or the error (cleaned for the
//! support chat only), in the opener's result message.
runtime::Task<StateMsg> run_conversation_call(job::Call<ConversationTask> call);

}  // namespace quorvane::tasks
