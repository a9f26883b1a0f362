#include "tasks/prefs_tasks.hpp"

#include <chrono>

#include "records/value/convex_parse.hpp"
#include "records/value/reply_text.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::tasks {

namespace {

using api::BackendValue;

Args with(Args args, const char* key, BackendValue value) {
    args.insert_or_assign(key, std::move(value));
    return args;
}

}  // namespace

runtime::Task<StateMsg> task_prefs_set_store_chat_history(job::SetStoreChatHistory job) {
    auto pending = mutation(std::move(job.client), "prefs:setStoreChatHistory",
                            with(session_args(job.token), "store", job.store));
    const client::Outcome outcome = co_await std::move(pending);
    msg::StoreChatHistorySet done{job.store};
    if (auto error = outcome_error(outcome, Cleaning::Cleaned)) done.result = std::unexpected(std::move(*error));
    co_return SettingsMsg{std::move(done)};
}

runtime::Task<StateMsg> task_prefs_set_privacy_flags(job::SetPrivacyFlag job) {
    BackendValue value = std::visit([](auto& v) { return BackendValue(std::move(v)); }, job.value);
    auto pending = mutation(std::move(job.client), "prefs:setPrivacyFlags",
                            with(session_args(job.token), job.key.c_str(), std::move(value)));
    const client::Outcome outcome = co_await std::move(pending);
    co_return SettingsMsg{msg::PrivacyFlagsSet{outcome_error(outcome, Cleaning::Cleaned)}};
}

runtime::Task<StateMsg> task_friends_set_presence_status(job::SetPresenceStatus job) {
    auto pending = mutation(std::move(job.client), "friends:setPresenceStatus",
                            with(session_args(job.token), "status", std::move(job.status)));
    const client::Outcome outcome = co_await std::move(pending);
    co_return SettingsMsg{msg::PrivacyFlagsSet{outcome_error(outcome, Cleaning::Cleaned)}};
}

runtime::Task<StateMsg> task_prefs_sign_out_other_sessions(job::SignOutOtherSessions job) {
    auto pending = mutation(std::move(job.client), "prefs:signOutOtherSessions", session_args(job.token));
    client::Outcome outcome = co_await std::move(pending);
    msg::OtherSessionsSignedOut done{0u};
    if (!outcome) {
        done.result = std::unexpected(convex_parse::clean_error(outcome.error()));
    } else if (outcome->kind != api::BackendReply::Kind::Value) {
        // Unlike the other tasks here, this one cleans the texts of error replies too.
        done.result = std::unexpected(convex_parse::clean_error(*api::api_error_text(*outcome)));
    } else if (const auto* object = outcome->value.as_object()) {
        done.result = api::value_count(*object, "killed");
    }
    co_return SettingsMsg{std::move(done)};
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
