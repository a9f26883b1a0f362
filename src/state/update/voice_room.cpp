// The voice room: the join and leave requests and their answers, and the events of the room's
// session, which runs under "room-voice:{channel}" while `voice_channel_id` names the channel.
#include <string>
#include <utility>

#include "state/jobs/calls.hpp"
#include "state/status_lines.hpp"
#include "state/update/area.hpp"
#include "state/update/call_area.hpp"
#include "state/update/voice_area.hpp"

namespace quorvane::update {

namespace {

// The room's line for what its session said.
RoomLine said_line(const api::VoiceRoomEvent& e) {
    using S = api::VoiceRoomSaid;
    const std::string text = e.text.value_or("");
    switch (e.said) {
        case S::Joining: return RoomLine{RoomCause::Joining};
        case S::InVoice: return e.count == 0 ? RoomLine{RoomCause::Waiting} : RoomLine{RoomCause::InVoice, {}, e.count};
        case S::LinkNotStarted: return RoomLine{RoomCause::LinkNotStarted, text};
        case S::NoMicrophoneTrack: return RoomLine{RoomCause::NoMicrophoneTrack};
        case S::OfferNotMade: return RoomLine{RoomCause::OfferNotMade, text};
        case S::OfferNotSet: return RoomLine{RoomCause::OfferNotSet};
        case S::NoLocalOffer: return RoomLine{RoomCause::NoLocalOffer};
        case S::OfferRefused: return RoomLine{RoomCause::OfferRefused, text};
        case S::OfferNotPublished: return RoomLine{RoomCause::OfferNotPublished};
        case S::MemberSilent: return RoomLine{RoomCause::MemberSilent, {}, e.count};
    }
    return RoomLine{RoomCause::Joining};
}

// A failure of the room is said on its line and on the conversation's.
void room_failed(AppState& state, RoomLine line) {
    state.voice.room_line = line;
    state.voice.room_failure = std::move(line);
    state.conversations.chat_line = ChatLine{ChatCause::RoomFailed};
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
    voice.room_line.reset();
    voice.room_failure.reset();
    voice.voice_participants.clear();
    return voice_request(state, CallsTask::LeaveVoice, channel);
}

Effect voice_join_leave_done(AppState& state, msg::VoiceJoinLeaveDone& done) {
    auto& voice = state.voice;
    if (!done.result) {
        RoomLine& refusal = done.result.error();
        std::string text = status::room_refusal_text(refusal);
        // A refused join shows where the user is: on that channel's voice line and in a toast;
        // the join button stays ready for another try.
        // The line of the room the user is still in stays that room's.
        if (done.join_asked) {
            voice.join_refused = VoiceState::Refusal{*done.join_asked, std::move(refusal)};
            state.set_toast(said_toast(ToastCause::VoiceRefused, text));
        } else {
            voice.room_line.reset();
        }
        state.servers.server_error = std::move(text);
        state.servers.server_error_is_prompt = false;
        return Effect::none();
    }
    if (!*done.result) {
        voice.room_line.reset();
        state.set_toast(ToastCause::LeftVoice);
        return Effect::none();
    }
    // Another room's session stops with its key: no leave is sent for it.
    voice.join_refused.reset();
    voice.voice_channel_id = std::move(**done.result);
    voice.room_line = RoomLine{RoomCause::Connecting};
    voice.room_failure.reset();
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
    state.set_toast(ToastCause::JoinedVoice);
    return Effect::none();
}

Effect voice_room_event(AppState& state, msg::SubscriptionStreamEvent& m) {
    using K = api::VoiceRoomEventKind;
    auto& voice = state.voice;
    // A room left or replaced may still have events on their way: they no longer speak for the
    // room the user is in. Its end clears a line that no room holds any more.
    if (voice.voice_channel_id != m.channel_id) {
        if (m.event.kind == K::Ended && !voice.voice_channel_id) voice.room_line.reset();
        return Effect::none();
    }
    switch (m.event.kind) {
        case K::Connecting: voice.room_line = RoomLine{RoomCause::Connecting}; break;
        case K::Connected: voice.room_line = RoomLine{RoomCause::Connected}; break;
        case K::Status: voice.room_line = said_line(m.event); break;
        // Still joined: the last line stays.
        case K::Ended: break;
        case K::Error: {
            RoomLine failed{RoomCause::DeviceFailed};
            failed.device = std::move(m.event.device);
            room_failed(state, std::move(failed));
            break;
        }
        case K::RoomFull: room_failed(state, RoomLine{RoomCause::Full}); break;
    }
    return Effect::none();
}

}  // namespace quorvane::update
