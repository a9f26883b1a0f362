#include "tasks/prefs_tasks.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "records/value/convex_parse.hpp"
#include "records/value/reply_text.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::tasks {

namespace {

using api::BackendValue;

//! "presence:heartbeat" with the session token; the tick's heartbeat adds its status (when not
//! empty) and its activity, the ping sends the token alone.
Args heartbeat_args(std::string_view token, std::string status = {},
                    std::optional<std::string> activity = std::nullopt) {
    Args args = session_args(token);
    if (!status.empty()) args = with(std::move(args), "status", std::move(status));
    if (activity) args = with(std::move(args), "activity", std::move(*activity));
    return args;
}

}  // namespace

runtime::Task<StateMsg> task_friends_set_presence_status(job::SetPresenceStatus job) {
    auto pending = mutation(std::move(job.client), "friends:setPresenceStatus",
                            with(session_args(job.token), "status", std::move(job.status)));
    const client::Outcome outcome = co_await std::move(pending);
    // The presence status makes no privacy change to roll back.
    co_return SettingsMsg{msg::PrivacyFlagsSet{outcome_error(outcome, Cleaning::Cleaned), std::nullopt}};
}

runtime::Task<StateMsg> task_presence_heartbeat_2(job::Heartbeat job) {
    auto pending = mutation(std::move(job.client), "presence:heartbeat",
                            heartbeat_args(job.token, std::move(job.status), std::move(job.activity)));
    co_await std::move(pending);
    co_return WindowMsg{msg::HeartbeatDone{}};
}

runtime::Task<StateMsg> task_presence_heartbeat(job::Ping job) {
    const auto started = std::chrono::steady_clock::now();
    auto pending = mutation(std::move(job.client), "presence:heartbeat", heartbeat_args(job.token));
    const client::Outcome outcome = co_await std::move(pending);
    msg::PresenceHeartbeatDone done;
    if (outcome) {
        const auto elapsed = std::chrono::steady_clock::now() - started;
        done.ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    co_return WindowMsg{done};
}

}  // namespace quorvane::tasks
