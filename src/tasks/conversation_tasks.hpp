#pragma once
// The conversation tasks: the openers, each of which asks the backend for a conversation id and
// hands back, with it, what the reducer needs to open the conversation; the read mark, the typing
// signal, the storage switch's load and the live link's invite.
#include "runtime/asio.hpp"
#include "state/job.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::tasks {

//! The call's function, its outcome read into the task's result message: an opener's
//! conversation id of a text reply, or the call's failure (any other reply a BadReply); the read
//! mark and the typing signal end the same whatever the call gives; each storage switch is off
//! only when the reply says false; the invite's peer comes back with the error, if any.
runtime::Task<StateMsg> run_conversation_call(job::Call<ConversationTask> call);

}  // namespace quorvane::tasks
