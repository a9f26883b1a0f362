#include "tasks/run_job.hpp"

#include "tasks/crypto_effects.hpp"
#include "tasks/session_store.hpp"

namespace quorvane::tasks {

namespace {

runtime::Task<StateMsg> emit(StateMsg msg) { co_return msg; }

runtime::Task<StateMsg> run(job::Emit job) { return emit(std::move(job.msg)); }
runtime::Task<StateMsg> run(job::Connect job) { return session_store::connect(std::move(job.api_url)); }
runtime::Task<StateMsg> run(job::EnsureGroupKey job) { return ensure_group_key_effect(std::move(job.request)); }

template <class... Area>
runtime::Task<StateMsg> run(std::variant<Area...> area) {
    return std::visit([](auto& j) { return run(std::move(j)); }, area);
}

}  // namespace

runtime::Task<StateMsg> run_job(Job job) {
    return std::visit([](auto& j) { return run(std::move(j)); }, job);
}

}  // namespace quorvane::tasks
