// The voice room: the join and leave requests and their answers. The room's session runs under
// "room-voice:{channel}" while `voice_channel_id` names the channel.
#include <utility>

#include "state/update/call_area.hpp"
#include "state/update/reduce.hpp"
#include "state/update/voice_area.hpp"

namespace quorvane::update {

namespace {

Effect voice_request(AppState& state, CallsTask task, const std::optional<std::string>& channel) {
    auto call = job::session_call(task, state.connection.client, state.connection.session->token);
    if (channel) {
        job::with(call, "conversationId", api::BackendValue(*channel));
        call.target_id = *channel;
    }
    return Effect::task(CallsJob{std::move(call)});
}

}  // namespace

Effect join_voice(AppState& state) {
    const auto& open = state.conversations.selected_conversation_id;
    if (!can_call(state) || !open) return Effect::none();
    // The room the user is in stays until the backend has answered.
    return voice_request(state, CallsTask::JoinVoice, open);
}

Effect leave_voice(AppState& state) {
    if (!can_call(state)) return Effect::none();
    auto& voice = state.voice;
    std::optional<std::string> channel = std::exchange(voice.voice_channel_id, std::nullopt);
    voice.voice_status.reset();
    voice.voice_participants.clear();
    return voice_request(state, CallsTask::LeaveVoice, channel);
}

Effect voice_join_leave_done(AppState& state, msg::VoiceJoinLeaveDone& done) {
    auto& voice = state.voice;
    if (!done.result) {
        state.servers.server_error = std::move(done.result.error());
        state.servers.server_error_is_prompt = false;
        voice.voice_status.reset();
        return Effect::none();
    }
    if (!*done.result) {
        voice.voice_status.reset();
        state.set_toast("Left voice");
        return Effect::none();
    }
    // Another room's session stops with its key: no leave is sent for it.
    voice.voice_channel_id = std::move(**done.result);
    voice.voice_status = "Connecting voice…";
    auto& calls = state.calls;
    // A call and a room do not run together: the local call session stops, what the card
    // shows of the call stays.
    if (calls.active_call) {
        calls.active_call.reset();
        calls.call_key.reset();
    }
    // A new room starts live, in place: the room's microphone and speaker read these same flags.
    unmute_in_place(calls);
    state.set_toast("Joined voice — mesh connecting");
    return Effect::none();
}

}  // namespace quorvane::update
