// The voice room: the join and leave requests and their answers, and the events of the room's
// session, which runs under "room-voice:{channel}" while `voice_channel_id` names the channel.
#include <string>
#include <utility>

#include "state/jobs/calls.hpp"
#include "state/update/area.hpp"
#include "state/update/call_area.hpp"
#include "state/update/voice_area.hpp"

namespace quorvane::update {

namespace {

std::string full_room_text() {
    return "Voice room is full (max " + std::to_string(api::voice_room_max_people) + " people)";
}

// The words of a refused join: a full room says how many it holds, as the room's session does;
// another refusal is the backend's message, without the status code it came with.
std::string join_refusal_text(std::string text) {
    if (text.find("Voice room is full") != std::string::npos) return full_room_text();
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    if (text.size() > 5 && digit(0) && digit(1) && digit(2) && text[3] == ':' && text[4] == ' ') text.erase(0, 5);
    return text;
}

job::Call<CallsTask> voice_call(AppState& state, CallsTask task, const std::optional<std::string>& channel) {
    auto call = job::session_call(task, state.connection.client, state.connection.session->token);
    if (channel) {
        job::with(call, "conversationId", api::BackendValue(*channel));
        call.target_id = *channel;
    }
    return call;
}

Effect voice_request(AppState& state, CallsTask task, const std::optional<std::string>& channel) {
    return Effect::task(CallsJob{voice_call(state, task, channel)});
}

}  // namespace

Effect join_voice(AppState& state) {
    const auto& open = state.conversations.selected_conversation_id;
    if (!can_call(state) || !open) return Effect::none();
    // Trying again: the last refusal of this channel no longer stands for what happens.
    if (state.voice.join_refused && state.voice.join_refused->channel_id == *open) state.voice.join_refused.reset();
    // The room the user is in stays until the backend has answered. A room without a microphone
    // or a speaker is not joined at all: nobody sees the user come in with no sound.
    return Effect::task(CallsJob{job::JoinVoiceRoom{voice_call(state, CallsTask::JoinVoice, open), state.audio,
                                                    state.settings.input_device, state.settings.output_device}});
}

Effect leave_voice(AppState& state) {
    if (!can_call(state)) return Effect::none();
    auto& voice = state.voice;
    std::optional<std::string> channel = std::exchange(voice.voice_channel_id, std::nullopt);
    voice.join_refused.reset();
    // The room's own switches go with it: a call that runs keeps its own.
    state.calls.room_switches.reset();
    voice.voice_status.reset();
    voice.voice_participants.clear();
    return voice_request(state, CallsTask::LeaveVoice, channel);
}

Effect voice_join_leave_done(AppState& state, msg::VoiceJoinLeaveDone& done) {
    auto& voice = state.voice;
    if (!done.result) {
        std::string text = join_refusal_text(std::move(done.result.error()));
        // A refused join shows where the user is: on that channel's voice line and in a toast;
        // the join button stays ready for another try.
        // The line of the room the user is still in stays that room's.
        if (done.join_asked) {
            voice.join_refused = VoiceState::Refusal{*done.join_asked, text};
            state.set_toast(text);
        } else {
            voice.voice_status.reset();
        }
        state.servers.server_error = std::move(text);
        state.servers.server_error_is_prompt = false;
        return Effect::none();
    }
    if (!*done.result) {
        voice.voice_status.reset();
        state.set_toast("Left voice");
        return Effect::none();
    }
    // Another room's session stops with its key: no leave is sent for it.
    voice.join_refused.reset();
    voice.voice_channel_id = std::move(**done.result);
    voice.voice_status = "Connecting voice…";
    auto& calls = state.calls;
    // A call and a room do not run together: the local call session stops, what the card
    // shows of the call stays.
    if (calls.active_call) {
        calls.active_call.reset();
        calls.call_key.reset();
    }
    // A new room starts live, in place: the room's microphone and speaker read these same flags
    // (the room's own again, should a call have held new ones).
    give_back_room_switches(calls);
    unmute_in_place(calls);
    state.set_toast("Joined voice — mesh connecting");
    return Effect::none();
}

Effect voice_room_event(AppState& state, msg::SubscriptionStreamEvent& m) {
    using K = api::VoiceRoomEventKind;
    auto& voice = state.voice;
    // A room left or replaced may still have events on their way: they no longer speak for the
    // room the user is in. Its end clears a line that no room holds any more.
    if (voice.voice_channel_id != m.channel_id) {
        if (m.event.kind == K::Ended && !voice.voice_channel_id) voice.voice_status.reset();
        return Effect::none();
    }
    std::string text = std::move(m.event.text).value_or("");
    switch (m.event.kind) {
        case K::Connecting: voice.voice_status = "Connecting voice…"; break;
        case K::Connected: voice.voice_status = "Voice connected"; break;
        case K::Status: voice.voice_status = std::move(text); break;
        // Still joined: the last line stays.
        case K::Ended: break;
        case K::Error:
            voice.voice_status = text;
            state.conversations.chat_line = ChatLine{ChatCause::RoomFailed, std::move(text)};
            break;
        case K::RoomFull: {
            std::string full = full_room_text();
            voice.voice_status = full;
            state.conversations.chat_line = ChatLine{ChatCause::RoomFailed, std::move(full)};
            break;
        }
    }
    return Effect::none();
}

}  // namespace quorvane::update
