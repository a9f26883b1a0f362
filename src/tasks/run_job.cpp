#include "tasks/run_job.hpp"

#include "tasks/app_effects.hpp"
#include "tasks/session_store.hpp"

namespace quorvane::tasks {

namespace {

runtime::Task<StateMsg> emit(StateMsg msg) { co_return msg; }

runtime::Task<StateMsg> run(job::Emit job) { return emit(std::move(job.msg)); }
runtime::Task<StateMsg> run(job::Connect job) { return session_store::connect(std::move(job.api_url)); }

// The effect builders only ask with a client, so the call always has one to go through.
runtime::Task<StateMsg> run(job::MarkRead job) {
    auto call = effects::mark_read(std::move(job.client), std::move(job.token), std::move(job.conversation_id));
    if (call) co_await std::move(*call);
    co_return StateMsg(ConversationsMsg(msg::MarkReadDone{}));
}
runtime::Task<StateMsg> run(job::SetTyping job) {
    auto call = effects::set_typing(std::move(job.client), std::move(job.token), std::move(job.conversation_id),
                                    job.typing);
    if (call) co_await std::move(*call);
    co_return StateMsg(MessagesMsg(msg::TypingSent{}));
}

template <class... Area>
runtime::Task<StateMsg> run(std::variant<Area...> area) {
    return std::visit([](auto& j) { return run(std::move(j)); }, area);
}

}  // namespace

runtime::Task<StateMsg> run_job(Job job) {
    return std::visit([](auto& j) { return run(std::move(j)); }, job);
}

}  // namespace quorvane::tasks
