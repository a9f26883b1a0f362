#include "tasks/prefs_tasks.hpp"

#include <chrono>

#include "records/value/convex_parse.hpp"
#include "records/value/reply_text.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::tasks {

namespace {

using api::BackendValue;

}  // namespace

runtime::Task<StateMsg> task_friends_set_presence_status(job::SetPresenceStatus job) {
    auto pending = mutation(std::move(job.client), "friends:setPresenceStatus",
                            with(session_args(job.token), "status", std::move(job.status)));
    const client::Outcome outcome = co_await std::move(pending);
    // The presence status makes no privacy change to roll back.
    co_return SettingsMsg{msg::PrivacyFlagsSet{outcome_error(outcome, Cleaning::Cleaned), std::nullopt}};
}

runtime::Task<StateMsg> task_presence_heartbeat_2(job::Heartbeat job) {
    Args args = session_args(job.token);
    if (!job.status.empty()) args = with(std::move(args), "status", std::move(job.status));
    args = with(std::move(args), "activity", std::move(job.activity));
    auto pending = mutation(std::move(job.client), "presence:heartbeat", std::move(args));
    co_await std::move(pending);
    co_return WindowMsg{msg::HeartbeatDone{}};
}

runtime::Task<StateMsg> task_presence_heartbeat(job::Ping job) {
    const auto started = std::chrono::steady_clock::now();
    auto pending = mutation(std::move(job.client), "presence:heartbeat", session_args(job.token));
    const client::Outcome outcome = co_await std::move(pending);
    msg::PresenceHeartbeatDone done;
    if (outcome) {
        const auto elapsed = std::chrono::steady_clock::now() - started;
        done.ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    co_return WindowMsg{done};
}

}  // namespace quorvane::tasks
