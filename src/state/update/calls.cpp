// Calls, voice channels and screen sharing: the outcome of call requests and each voice room
// participant's playback volume.
#include <algorithm>
#include <type_traits>

#include "state/msg/calls.hpp"
#include "state/update/area.hpp"

namespace quorvane::update {

namespace {

// Calls, voice rooms and screen sharing are not built yet: until they are, these controls
// change nothing.
template <class M>
concept AwaitsMedia =
    std::is_same_v<M, msg::JoinVoice> || std::is_same_v<M, msg::LeaveVoice> || std::is_same_v<M, msg::StartCall> ||
    std::is_same_v<M, msg::AcceptIncomingCall> || std::is_same_v<M, msg::RespondCall> ||
    std::is_same_v<M, msg::EndCall> || std::is_same_v<M, msg::ToggleMicMute> ||
    std::is_same_v<M, msg::CallViewAction4> || std::is_same_v<M, msg::ToggleOutputMute> ||
    std::is_same_v<M, msg::ToggleSharePicker> || std::is_same_v<M, msg::PickShareSource> ||
    std::is_same_v<M, msg::CallViewAction6> || std::is_same_v<M, msg::CallViewAction7> ||
    std::is_same_v<M, msg::CallViewAction8> || std::is_same_v<M, msg::CallViewAction9>;

//! The gains the playback side allows; a value that is not a number takes the lowest.
float held_gain(float volume) { return volume >= 0.0f ? std::min(volume, 5.0f) : 0.0f; }

struct Handlers {
    AppState& state;

    Effect operator()(msg::CallRequestDone& done) {
        // A failed request shows in the call's status line and in the conversation it belongs to.
        if (done.error) {
            state.calls.call_status = *done.error;
            state.conversations.chat_error = std::move(*done.error);
        }
        return Effect::none();
    }
    Effect operator()(msg::SetPeerVolume& m) {
        {
            // The playback threads read the gains live: one insert under their lock.
            auto& gains = *state.settings.voice_gains;
            std::lock_guard lock(gains.mutex);
            gains.gains[std::move(m.user_id)] = held_gain(m.volume);
        }
        return state.persist_settings();
    }
    Effect operator()(AwaitsMedia auto&) { return Effect::none(); }
};

}  // namespace

Effect reduce_calls(AppState& state, CallsMsg msg) { return std::visit(Handlers{state}, msg); }

}  // namespace quorvane::update
