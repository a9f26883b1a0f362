#include "tasks/call_tasks.hpp"

#include <array>

namespace quorvane::tasks {

namespace {

using C = job::Call<CallsTask>;
using O = client::Outcome;

StateMsg done(std::optional<std::string> error) { return CallsMsg{msg::CallRequestDone{std::move(error)}}; }

constexpr auto rows = std::to_array<CallRow<CallsTask>>({
    {CallsTask::Decline, "calls:respond", [](const C&, O o) { return done(outcome_error(o, Cleaning::AsIs)); }},
    {CallsTask::EndCall, "calls:endCall", [](const C&, O o) { return done(outcome_error(o, Cleaning::AsIs)); }},
    // The failure is already on the card; a backend that cannot end the call adds nothing.
    {CallsTask::EndFailedCall, "calls:endCall", [](const C&, O) { return done(std::nullopt); }},
});
static_assert(rows_in_order(rows, CallsTask::EndFailedCall));

}  // namespace

runtime::Task<StateMsg> run_calls_call(job::Call<CallsTask> call) {
    const auto& row = rows[static_cast<std::size_t>(call.task)];
    return run_call(std::move(call), row);
}

}  // namespace quorvane::tasks
