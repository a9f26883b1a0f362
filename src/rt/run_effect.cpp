#include "rt/run_effect.hpp"

#include "runtime/task.hpp"
#include "tasks/run_job.hpp"

namespace quorvane::rt {

runtime::Task<void> run_task(runtime::Task<StateMsg> task, AppSender tx) {
    StateMsg msg = co_await std::move(task);
    tx.send(std::move(msg));
}

void run_effect(Effect effect, const AppSender& tx, const runtime::Executor& ex) {
    if (auto* job = effect.job()) {
        runtime::spawn(ex, run_task(tasks::run_job(std::move(*job)), tx));
    } else if (auto* list = std::get_if<std::vector<Effect>>(&effect.kind)) {
        for (auto& e : *list) run_effect(std::move(e), tx, ex);
    }
}

}  // namespace quorvane::rt
