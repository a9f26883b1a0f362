#include "tasks/call_tasks.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include "media/audio_devices.hpp"
#include "runtime/timer.hpp"
#include "tasks/blocking_job.hpp"


namespace quorvane::tasks {

namespace {

using namespace std::chrono_literals;
using C = job::Call<CallsTask>;
using O = client::Outcome;

StateMsg done(std::optional<client::Failure> error, std::optional<std::string> gone_call = std::nullopt,
             msg::CallRequest request = msg::CallRequest::Decline) {
    return CallsMsg{msg::CallRequestDone{std::move(error), std::move(gone_call), request}};
}

// The call the backend refused the request for with a 4xx: it holds no such call for this user.
std::optional<std::string> refused_call(const C& c, const O& o) {
    if (!o || o->kind == api::BackendReply::Kind::Value || o->refused_status < 400 || o->refused_status > 499)
        return std::nullopt;
    const auto it = c.args.find("callId");
    const std::string* id = it == c.args.end() ? nullptr : it->second.as_string();
    return id ? std::optional<std::string>(*id) : std::nullopt;
}

// A decline or hang-up shows its failure; a refusal also says the call is gone there.
StateMsg request_done(const C& c, O o) {
    const auto request = c.task == CallsTask::Decline ? msg::CallRequest::Decline : msg::CallRequest::HangUp;
    return done(failure_in(o), refused_call(c, o), request);
}

// Why a join or a leave did not hold: a full room (the backend's 409 to a join) says so; any other
// failure is carried as it came.
RoomLine refusal_line(client::Failure failure, bool join) {
    if (join && failure.status == 409) return RoomLine{RoomCause::Full};
    return RoomLine{join ? RoomCause::JoinRefused : RoomCause::LeaveRefused, std::move(failure)};
}

// A failed request fails a join or a leave: otherwise the join holds the channel it was asked
// for and the leave holds none.
StateMsg voice_done(const O& o, std::optional<std::string> joined) {
    msg::VoiceJoinLeaveDone m;
    m.join_asked = joined;
    if (o) m.result = std::move(joined);
    else m.result = std::unexpected(refusal_line(o.error(), m.join_asked.has_value()));
    return CallsMsg{std::move(m)};
}

constexpr auto rows = std::to_array<CallRow<CallsTask>>({
    {CallsTask::Decline, "calls:respond", &request_done},
    // Nobody saw this call: whatever the backend answers, there is nothing to show.
    {CallsTask::DeclineUnheard, "calls:respond", [](const C&, O) { return done(std::nullopt); }},
    {CallsTask::EndCall, "calls:endCall", &request_done},
    // The failure is already on the card; a backend that cannot end the call adds nothing.
    {CallsTask::EndFailedCall, "calls:endCall", [](const C&, O) { return done(std::nullopt); }},
    {CallsTask::JoinVoice, "voice:join", [](const C& c, O o) { return voice_done(o, c.target_id); }},
    {CallsTask::LeaveVoice, "voice:leave", [](const C&, O o) { return voice_done(o, std::nullopt); }},
});
static_assert(rows_in_order(rows, CallsTask::LeaveVoice));

// The backend did not take the request: no answer came, or a failure on its side (5xx, 429).
// Any answer, a refusal included, is its word on the call.
bool backend_missed(const O& outcome) {
    using Kind = client::Failure::Kind;
    if (outcome) return false;
    const Kind kind = outcome.error().kind;
    return kind == Kind::Network || kind == Kind::Refused || kind == Kind::RateLimited || kind == Kind::BadReply;
}

// A call left running at the backend keeps the peer's side ringing or talking to nobody: a
// hang-up is sent again, after a pause that grows, until the backend takes it (about four minutes).
constexpr auto hang_up_pauses = std::to_array<std::chrono::milliseconds>({1s, 2s, 4s, 8s, 15s});
constexpr std::size_t hang_up_attempts = 20;

runtime::Task<StateMsg> hang_up(job::Call<CallsTask> call, const CallRow<CallsTask>& row) {
    for (std::size_t attempt = 1;; ++attempt) {
        auto pending = query(call.client, std::string(row.function), call.args);
        client::Outcome outcome = co_await std::move(pending);
        if (!backend_missed(outcome) || attempt == hang_up_attempts) co_return row.read(call, std::move(outcome));
        const auto pause = hang_up_pauses[std::min(attempt, hang_up_pauses.size()) - 1];
        co_await runtime::sleep_for(pause);
    }
}

}  // namespace

runtime::Task<StateMsg> run_calls_call(job::Call<CallsTask> call) {
    const auto& row = rows[static_cast<std::size_t>(call.task)];
    if (call.task == CallsTask::EndCall || call.task == CallsTask::EndFailedCall) return hang_up(std::move(call), row);
    return run_call(std::move(call), row);
}

runtime::Task<StateMsg> run_join_voice_room(job::JoinVoiceRoom j) {
    auto output = std::dynamic_pointer_cast<platform::AudioOutputHost>(j.audio);
    auto looking = run_blocking_job<std::optional<api::MissingDevices>>(
        [in = j.audio, out = std::move(output), in_name = j.input_device, out_name = j.output_device] {
            return media::missing_call_devices(in.get(), in_name, out.get(), out_name);
        });
    auto looked = co_await std::move(looking);
    // A look-up that could not run leaves the devices to the room's session, which says what fails.
    if (looked && *looked) {
        msg::VoiceJoinLeaveDone refused;
        refused.join_asked = j.join.target_id;
        RoomLine missing{RoomCause::DevicesMissing};
        missing.missing = **looked;
        refused.result = std::unexpected(std::move(missing));
        co_return CallsMsg{std::move(refused)};
    }
    auto joining = run_calls_call(std::move(j.join));
    co_return co_await std::move(joining);
}

}  // namespace quorvane::tasks
