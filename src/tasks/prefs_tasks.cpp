/*
 * Sends the presence status and the two forms of the heartbeat: one through the table, its outcome
 * dropped, and one timed for the ping.
 */
#include "tasks/prefs_tasks.hpp"

#include <array>
#include <chrono>

namespace quorvane::tasks {

namespace {

using PrefsCall = job::Call<PrefsTask>;
using O = client::Outcome;

constexpr auto prefs_rows = std::to_array<CallRow<PrefsTask>>({
    // The presence status makes no privacy change to roll back.
    {PrefsTask::SetPresenceStatus, "friends:setPresenceStatus",
     [](const PrefsCall&, O o) -> StateMsg {
         return SettingsMsg{msg::PrivacyFlagsSet{failure_in(o), std::nullopt}};
     }},
    {PrefsTask::Heartbeat, "presence:heartbeat",
     [](const PrefsCall&, O) -> StateMsg { return WindowMsg{msg::HeartbeatDone{}}; }},
});
static_assert(rows_in_order(prefs_rows, PrefsTask::Heartbeat));

}  // namespace

runtime::Task<StateMsg> run_prefs_call(job::Call<PrefsTask> call) {
    // Indexes without a bounds check, so the row order must match the enumerator values. The
    // reference stays valid while the task runs, since the table is static.
    const auto& row = prefs_rows[static_cast<std::size_t>(call.task)];
    return run_call(std::move(call), row);
}

runtime::Task<StateMsg> task_presence_heartbeat(job::Ping job) {
    const auto started = std::chrono::steady_clock::now();
    auto pending = mutation(std::move(job.client), "presence:heartbeat", session_args(job.token));
    const client::Outcome outcome = co_await std::move(pending);
    msg::PresenceHeartbeatDone done;
    // Any reply counts, even one that refuses the call. The cast drops the fraction: 41.9 ms is
    // reported as 41.
    if (outcome) {
        const auto elapsed = std::chrono::steady_clock::now() - started;
        done.ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    co_return WindowMsg{done};
}

}  // namespace quorvane::tasks
