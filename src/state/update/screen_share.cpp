// The screen share of the one-to-one call: the source picker, the user's own share and its
// system audio, and the peer's stream as the state keeps it. The share runs in the call session;
// the reducer sends it commands and learns from its events what really happened.
#include "state/jobs/calls.hpp"
#include "state/update/call_area.hpp"

namespace quorvane::update {

namespace {

// A session that has ended closed its end of the channel: the command is dropped unseen.
void tell_session(CallState& calls, api::CallCommand command) {
    if (calls.call_command_tx) calls.call_command_tx->send(std::move(command));
}

}  // namespace

void reset_screen_share(CallState& calls) {
    auto& share = calls.share;
    share.share_picker_open = false;
    share.screen_sharing = false;
    share.live_stream_enlarged = false;
    share.stopped_why.reset();
    calls.share_feed->clear();
}

Effect toggle_share_picker(AppState& state) {
    auto& share = state.calls.share;
    share.share_picker_open = !share.share_picker_open;
    if (!share.share_picker_open) return Effect::none();
    return Effect::task(CallsJob{job::ListShareSources{}});
}

void share_sources_loaded(AppState& state, msg::ShareSourcesLoaded& loaded) {
    state.calls.share.share_sources = std::move(loaded.sources);
    // A kind of source that cannot be offered here is said, not left out in silence.
    if (!loaded.notice.empty()) state.set_toast(said_toast(ToastCause::ShareSourcesNotice, std::move(loaded.notice)));
}

void pick_share_source(AppState& state, const std::string& source_id) {
    auto source = api::parse_share_source_id(source_id);
    if (!source) return;
    auto& calls = state.calls;
    calls.share.share_picker_open = false;
    // Sharing shows only once the session reports the capture running (`ShareStarted`).
    tell_session(calls, api::call_command::StartShare{std::move(*source), calls.share.share_system_audio});
}

void stop_share(AppState& state) {
    auto& calls = state.calls;
    calls.share.screen_sharing = false;
    tell_session(calls, api::call_command::StopShare{});
}

void toggle_stream_enlarged(AppState& state) {
    auto& share = state.calls.share;
    share.live_stream_enlarged = !share.live_stream_enlarged;
}

void toggle_stream_audio_mute(AppState& state) {
    auto& calls = state.calls;
    calls.share.stream_audio_muted = !calls.share.stream_audio_muted;
    tell_session(calls, api::call_command::SetRemoteStreamMuted{calls.share.stream_audio_muted});
}

void toggle_share_system_audio(AppState& state) {
    auto& calls = state.calls;
    calls.share.share_system_audio = !calls.share.share_system_audio;
    // Before a share the choice waits for the next one.
    if (calls.share.screen_sharing) tell_session(calls, api::call_command::SetShareSystemAudio{calls.share.share_system_audio});
}

void share_started(AppState& state) { state.calls.share.screen_sharing = true; }

void share_stopped(AppState& state, api::call_event::ShareStopped::Why why) {
    auto& calls = state.calls;
    calls.share.screen_sharing = false;
    calls.share.stopped_why = why;
    state.conversations.chat_line = ChatLine{ChatCause::ShareStopped};
}

void peer_stream_audio(AppState& state, bool muted) {
    // The session silences the share for the peer's mute itself and keeps it for the call; what
    // it hears from here is only ever the user's own choice, so an unmute never turns on a sound
    // the user switched off, and the choice itself stays the user's.
    tell_session(state.calls, api::call_command::SetShareSystemAudio{state.calls.share.share_system_audio});
    if (muted) state.conversations.chat_line = ChatLine{ChatCause::StreamAudioMuted};
}

}  // namespace quorvane::update
