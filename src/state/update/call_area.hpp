#pragma once
// What other areas of the reducer use of the call's.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/msg/calls.hpp"

namespace quorvane::update {

//! What the incoming call's desktop notification stands for while it rings.
inline constexpr std::string_view call_notice_tag = "call";
//! A call rings here: placed by another and not answered, declined or ended yet.
bool call_rings_here(const CallState& calls);
//! Takes the incoming call's desktop notification back.
Effect withdraw_call_notice();

//! No local call session any more: its role, key, status line and the placed call go, the call
//! subscription stops with the key, and the mute controls act on a voice room again.
void end_local_session(CallState& calls);

//! The share view of a call that ended: the picker closes, the user's share and the peer's
//! stream stop showing. The listed sources and the user's system-audio choice stay.
void reset_screen_share(CallState& calls);

// The screen share's messages (screen_share.cpp).
//! Opens the picker, listing the sources again, or closes it.
Effect toggle_share_picker(AppState& state);
void share_sources_loaded(AppState& state, msg::ShareSourcesLoaded& loaded);
//! A "monitor:" or "window:" id closes the picker and asks the running session to share it;
//! any other text changes nothing.
void pick_share_source(AppState& state, const std::string& source_id);
void stop_share(AppState& state);
void toggle_stream_enlarged(AppState& state);
void toggle_stream_audio_mute(AppState& state);
void toggle_share_system_audio(AppState& state);
//! The session's word on the user's own share: the capture runs, or it stopped (and why).
void share_started(AppState& state);
void share_stopped(AppState& state, api::call_event::ShareStopped::Why why);
//! The peer muted or unmuted the sound of the user's share.
void peer_stream_audio(AppState& state, bool muted);

//! Both mute switches back to live, in place: a voice room or a session that still holds them
//! follows, where new switches would leave it reading the old ones.
void unmute_in_place(CallState& calls);
//! The voice room's own switches, held while a call had its own, are the controls' again.
void give_back_room_switches(CallState& calls);

//! The backend's current call after a change: the notification comes with a call that starts
//! ringing here, and the ringtone sounds while one rings that the user has not answered or
//! declined; no call ends the session that answered one.
Effect my_call_loaded(AppState& state, std::optional<api::MyCall> call);

//! How long a refused request of a call the backend no longer holds is said above the composer.
inline constexpr auto gone_call_line_lifetime = std::chrono::seconds(5);

//! The call's end line goes once its cause has: the friend it says went offline is online again
//! or their live link is up, or its few seconds are over.
void clear_stale_end_line(AppState& state);

//! The backend or the live link says `peer_id` is gone: a call with them that rings here stops
//! as a missed call, and one placed or running ends here and at the backend, saying they went.
Effect end_call_with_gone_peer(AppState& state, const std::string& peer_id);

}  // namespace quorvane::update
