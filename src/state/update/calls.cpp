// The one-to-one call: the call the backend reports, the local call session and its key, the
// mute switches the audio threads read, the call requests and the session's events; and each
// voice room participant's playback volume. The voice room itself is voice_room.cpp's.
#include <algorithm>
#include <type_traits>

#include "platform/sound_requests.hpp"
#include "records/rules/presence.hpp"
#include "state/jobs/calls.hpp"
#include "state/jobs/messages.hpp"
#include "state/msg/calls.hpp"
#include "state/rules/presence_clock.hpp"
#include "state/update/area.hpp"
#include "state/update/call_area.hpp"
#include "state/update/voice_area.hpp"
#include "util/log.hpp"

namespace quorvane::update {

namespace {

//! The gains the playback side allows; a value that is not a number takes the lowest.
float held_gain(float volume) { return volume >= 0.0f ? std::min(volume, 5.0f) : 0.0f; }

bool peer_link_is_up(const AppState& state, std::string_view peer_id) {
    const auto& up = state.peer.peer_link_up;
    const auto it = up.find(peer_id);
    return it != up.end() && it->second;
}

// The name the card shows for the peer of the open direct conversation.
std::string peer_name(const AppState& state, const std::string& peer_id, const std::string& conversation_id) {
    const auto& friends = state.friends.friends;
    if (auto f = std::ranges::find(friends, peer_id, &api::Friend::user_id); f != friends.end()) return f->display_name;
    const auto& list = state.conversations.conversations;
    auto c = std::ranges::find(list, conversation_id, &api::Conversation::conversation_id);
    return c == list.end() ? std::string() : c->title;
}

// The call the backend knows of, whichever side placed it: its id, or none while unknown.
std::optional<std::string> known_call_id(const CallState& calls) {
    if (calls.my_call) return calls.my_call->call_id;
    if (calls.placed_call && !calls.placed_call->call_id.empty()) return calls.placed_call->call_id;
    return std::nullopt;
}

// A call starts live on switches of its own; a voice room the user stays in keeps reading the
// ones it has, so a user muted there stays muted there.
void give_the_call_new_switches(AppState& state) {
    auto& calls = state.calls;
    if (state.voice.voice_channel_id && !calls.room_switches)
        calls.room_switches = CallState::HeldSwitches{calls.mic_muted, calls.speaker_muted};
    calls.mic_muted = std::make_shared<std::atomic<bool>>(false);
    calls.speaker_muted = std::make_shared<std::atomic<bool>>(false);
}

// The line an earlier call's end left above the composer ("Call declined") is not this call's.
void clear_failure_line(AppState& state) {
    auto& calls = state.calls;
    auto& line = state.conversations.chat_line;
    if (line && line->cause == ChatCause::CallEnded) line.reset();
    calls.end_line.reset();
    calls.end_line_until.reset();
}

// An end the user did not make themselves says so where the call was.
void show_end_line(AppState& state, CallLine line) {
    state.calls.call_line = line;
    state.calls.end_line = std::move(line);
    state.calls.end_line_until.reset();
    state.conversations.chat_line = ChatLine{ChatCause::CallEnded};
}

// A refusal of a call the backend no longer holds is news for a moment: nothing is left to retry.
void show_passing_end_line(AppState& state, CallLine line) {
    show_end_line(state, std::move(line));
    state.calls.end_line_until = state.now.mono + gone_call_line_lifetime;
}

bool friend_is_back(const AppState& state, std::string_view peer_id) {
    if (peer_link_is_up(state, peer_id)) return true;
    const auto& friends = state.friends.friends;
    const auto f = std::ranges::find(friends, peer_id, &api::Friend::user_id);
    return f != friends.end() && api::is_online(*f, presence_now(state));
}

// The session's failure as its kind says it; a transport's own words go to the log.
CallLine failure_line(const api::call_event::Failed& failed) {
    using K = api::call_event::Failed::Kind;
    switch (failed.kind) {
        case K::NoAnswer: return {CallCause::NoAnswer};
        case K::Unreachable:
            log::line("Quorvane call: " + failed.text);
            return {CallCause::Unreachable};
        default: return CallLine{failed};
    }
}

void start_session(AppState& state, api::CallRole role, std::string key, CallCause status) {
    give_the_call_new_switches(state);
    clear_failure_line(state);
    auto& calls = state.calls;
    calls.quiet_end.reset();
    calls.gone_word.reset();
    calls.media_connected = false;
    calls.own_link_lost = false;
    calls.call_line = CallLine{status};
    calls.active_call = std::move(role);
    calls.call_key = std::move(key);
    calls.open_call_channel();
    // A new call starts with no share view; the stream-audio mute was asked of the last peer.
    // Its own feed: a frame the last session still writes lands in that session's feed.
    reset_screen_share(calls);
    calls.share_feed = std::make_shared<api::ShareFeed>();
    calls.share.share_sources.clear();
    calls.share.stream_audio_muted = false;
}

Effect call_request(AppState& state, CallsTask task, std::string call_id) {
    auto call = job::session_call(task, state.connection.client, state.connection.session->token);
    job::with(call, "callId", api::BackendValue(std::move(call_id)));
    if (task == CallsTask::Decline || task == CallsTask::DeclineUnheard) job::with(call, "accept", api::BackendValue(false));
    return Effect::task(CallsJob{std::move(call)});
}

// `Placed` names the call the session placed: the caller's hang-up and cancel end it by that id.
void learn_call_id(CallState& calls, const api::call_event::Placed& placed) {
    if (calls.placed_call && !placed.call_id.empty()) calls.placed_call->call_id = placed.call_id;
}

// A session let go before this side learned the call it placed (a cancel while the backend had
// not answered yet) still names that call: nobody here carries it on, so it ends at the backend,
// whatever that answers.
Effect end_orphaned_call(AppState& state, const api::CallEvent& event) {
    const auto* placed = std::get_if<api::call_event::Placed>(&event);
    if (!placed || placed->call_id.empty() || !can_call(state)) return Effect::none();
    return call_request(state, CallsTask::EndFailedCall, placed->call_id);
}

// Whom the call of this client is with: the callee it placed a call to, else the backend's record.
std::optional<std::string> call_peer(const CallState& calls) {
    const auto* caller = calls.active_call ? std::get_if<api::call_role::Caller>(&*calls.active_call) : nullptr;
    if (caller) return caller->callee_user_id;
    if (calls.my_call && !calls.my_call->peer_user_id.empty()) return calls.my_call->peer_user_id;
    return std::nullopt;
}

// The backend ends the calls of a user it counts as gone as it tells everyone their presence:
// the end may come first.
constexpr std::int64_t quiet_end_explained_ms = 5'000;

// A quiet end just after the peer's presence turned offline is said by that word: its line;
// otherwise the word may still come, and none.
std::optional<CallLine> note_quiet_end(AppState& state, bool own_cut) {
    auto& calls = state.calls;
    // This side is cut from the server: the end is its own connection's doing.
    if (own_cut) return CallLine{CallCause::OwnLinkDropped};
    const auto peer = call_peer(calls);
    if (!peer) return std::nullopt;
    const std::int64_t now = state.now.wall_ms;
    if (const auto& word = calls.gone_word; word && word->peer_id == *peer && now - word->at_ms <= quiet_end_explained_ms) {
        calls.gone_word.reset();
        return CallLine{calls.media_connected ? CallCause::PeerGoneMidCall : CallCause::PeerGone, *peer};
    }
    calls.quiet_end = CallState::QuietEnd{*peer, now, calls.media_connected};
    return std::nullopt;
}

// The session lost its peer: the connection failed, or nothing came from it.
bool lost_peer(const api::call_event::Failed& failed) {
    using K = api::call_event::Failed::Kind;
    return failed.kind == K::Silent || failed.kind == K::ConnectionLost;
}

// A session that lost its peer while this side is cut from the server says that cut: the other
// side is not to blame.
CallLine failure_line(const AppState& state, const api::call_event::Failed& failed) {
    if (lost_peer(failed) && state.connection.link_lost) return CallLine{CallCause::OwnLinkDropped};
    return failure_line(failed);
}

// Whether a call other than `call_id` rings or runs now: a late word of that call is not its.
bool another_call_on(const CallState& calls, std::string_view call_id) {
    const auto other = [&](const std::optional<api::MyCall>& call) { return call && call->call_id != call_id; };
    return other(calls.my_call) || other(calls.placed_call);
}

// Whether the session that runs is the callee's of the call the backend reports.
bool answered_here(const CallState& calls) {
    const auto* callee = calls.active_call ? std::get_if<api::call_role::Callee>(&*calls.active_call) : nullptr;
    return callee && calls.my_call && calls.my_call->call_id == callee->call_id;
}

struct MediaEvents {
    AppState& state;

    Effect operator()(const api::call_event::Placed& placed) {
        learn_call_id(state.calls, placed);
        return Effect::none();
    }
    Effect operator()(const api::call_event::Connecting&) {
        state.calls.call_line = CallLine{CallCause::Connecting};
        return Effect::none();
    }
    Effect operator()(const api::call_event::Connected&) {
        auto& calls = state.calls;
        calls.call_line = CallLine{CallCause::Connected};
        calls.media_connected = true;
        if (calls.placed_call) calls.placed_call->status = "active";
        // The call this client answered runs, whether or not the backend's word of it came first.
        if (answered_here(calls)) calls.my_call->status = "active";
        return Effect::none();
    }
    Effect operator()(const api::call_event::Ended& ended) {
        auto& calls = state.calls;
        // A peer that said it hung up left no end to explain; one without a word may have gone.
        std::optional<CallLine> line;
        if (ended.declined) line = CallLine{CallCause::Declined};
        else if (!ended.peer_left) line = note_quiet_end(state, state.connection.link_lost);
        // The call this client answered is over here with its session: its card goes now. The
        // backend's word may come later, or never to a client cut from it while it was said.
        if (answered_here(calls)) calls.my_call.reset();
        end_local_session(calls);
        // A decline, or a quiet end the peer's presence explains, is news to the user; any other
        // end adds no word.
        if (line) show_end_line(state, std::move(*line));
        return Effect::none();
    }
    Effect operator()(const api::call_event::Failed& failed) {
        auto& calls = state.calls;
        const auto call_id = known_call_id(calls);
        // The call this client answered is over here: it neither rings nor shows again.
        const bool answered = answered_here(calls);
        CallLine line = failure_line(state, failed);
        // A peer lost may be a peer gone, whichever came first of the session's failure and the
        // backend's word: said by that word, as a quiet end is.
        if (lost_peer(failed))
            if (auto gone = note_quiet_end(state, state.connection.link_lost)) line = std::move(*gone);
        end_local_session(calls);
        if (answered) calls.my_call.reset();
        // An answer the backend refused is of a call it no longer holds: said a moment only.
        if (answered && failed.kind == api::call_event::Failed::Kind::Refused) show_passing_end_line(state, std::move(line));
        else show_end_line(state, std::move(line));
        // The backend still holds the call: end it there too, whatever that answers.
        if (!call_id || !can_call(state)) return Effect::none();
        return call_request(state, CallsTask::EndFailedCall, *call_id);
    }
    Effect operator()(const api::call_event::ShareStarted&) {
        share_started(state);
        return Effect::none();
    }
    Effect operator()(const api::call_event::ShareStopped& stopped) {
        share_stopped(state, stopped.why);
        return Effect::none();
    }
    Effect operator()(const api::call_event::PeerStreamAudio& peer) {
        peer_stream_audio(state, peer.muted);
        return Effect::none();
    }
    // Frames, statistics and the stream's end are the side path's (the call's share feed).
    Effect operator()(const auto&) { return Effect::none(); }
};

struct CallsHandlers {
    AppState& state;

    Effect operator()(msg::JoinVoice&) { return join_voice(state); }
    Effect operator()(msg::LeaveVoice&) { return leave_voice(state); }
    Effect operator()(msg::VoiceJoinLeaveDone& m) { return voice_join_leave_done(state, m); }
    Effect operator()(msg::SubscriptionStreamEvent& m) { return voice_room_event(state, m); }
    Effect operator()(msg::StartCall&) {
        auto& calls = state.calls;
        const auto& c = state.conversations;
        if (!can_call(state) || calls.my_call || calls.placed_call) return Effect::none();
        if (!c.selected_conversation_id || !c.selected_peer_user_id || c.selected_conversation_kind != "direct")
            return Effect::none();
        const std::string& conversation = *c.selected_conversation_id;
        const std::string& peer = *c.selected_peer_user_id;
        // Nobody would answer: say so now rather than ring into "No answer". A friend whose live
        // link is up is there, whatever their presence shows (Invisible, a hidden status).
        if (!peer_link_is_up(state, peer) &&
            api::offline_friend(std::span<const api::Friend>(state.friends.friends), peer, presence_now(state)) != nullptr) {
            show_end_line(state, CallLine{CallCause::PeerOffline, peer_name(state, peer, conversation)});
            return Effect::none();
        }
        calls.placed_call = api::MyCall{{}, true, "ringing", peer_name(state, peer, conversation), {}};
        start_session(state, api::call_role::Caller{conversation, peer}, "caller-" + std::to_string(state.now.wall_ms),
                      CallCause::Calling);
        return Effect::none();
    }
    Effect operator()(msg::AcceptIncomingCall&) {
        auto& calls = state.calls;
        if (!calls.my_call || calls.my_call->is_caller) return Effect::none();
        std::string key = "callee-" + calls.my_call->call_id;
        // A second press while this call's session runs would only restart its command channel.
        if (calls.call_key == key) return Effect::none();
        calls.silenced_call = calls.my_call->call_id;
        start_session(state, api::call_role::Callee{calls.my_call->call_id, calls.my_call->offer_sdp}, std::move(key),
                      CallCause::Connecting);
        return Effect::none();
    }
    Effect operator()(msg::RespondCall&) {
        if (!state.calls.my_call || !can_call(state)) return Effect::none();
        state.calls.silenced_call = state.calls.my_call->call_id;
        return call_request(state, CallsTask::Decline, state.calls.my_call->call_id);
    }
    Effect operator()(msg::EndCall&) {
        auto& calls = state.calls;
        const auto call_id = known_call_id(calls);
        // The session tells the peer itself as it is let go: the hang-up reaches them with the
        // backend gone too.
        if (calls.active_call && calls.call_command_tx) calls.call_command_tx->send(api::call_command::HangUp{});
        // Nor does the card of the call answered here wait for the backend's word to go.
        if (answered_here(calls)) calls.my_call.reset();
        end_local_session(calls);
        if (!call_id || !can_call(state)) return Effect::none();
        return call_request(state, CallsTask::EndCall, *call_id);
    }
    Effect operator()(msg::CallRequestDone& done) {
        // A failed request shows in the call's status line and in the conversation it belongs to.
        if (done.error && done.error->kind == client::Failure::Kind::Network) {
            log::line("Quorvane call: " + done.error->text);
            show_end_line(state, CallLine{CallCause::RequestUnreachable});
        } else if (done.error) {
            const bool declined = done.request == msg::CallRequest::Decline;
            CallLine line{declined ? CallCause::DeclineRefused : CallCause::HangUpRefused, std::move(*done.error)};
            // Refused because the backend no longer has the call: nothing is left to do about it.
            if (!done.gone_call) show_end_line(state, std::move(line));
            else if (!another_call_on(state.calls, *done.gone_call)) show_passing_end_line(state, std::move(line));
        }
        // Refused because the backend no longer has the call: its card goes.
        auto& call = state.calls.my_call;
        if (done.gone_call && call && call->call_id == *done.gone_call) call.reset();
        return Effect::none();
    }
    Effect operator()(msg::CallMediaEvent& m) {
        // Only the session of the current key speaks: one that was ended here may still have
        // events on their way.
        if (!state.calls.call_key || m.call_key != *state.calls.call_key) return end_orphaned_call(state, m.event);
        return std::visit(MediaEvents{state}, m.event);
    }
    Effect operator()(msg::ToggleMicMute&) {
        auto& flag = *state.calls.mic_muted;
        flag.store(!flag.load());
        return Effect::none();
    }
    Effect operator()(msg::ToggleOutputMute&) {
        auto& flag = *state.calls.speaker_muted;
        flag.store(!flag.load());
        return Effect::none();
    }
    Effect operator()(msg::ToggleMuteAll&) {
        // Both muted: both live again; any other mix: both muted.
        auto& calls = state.calls;
        const bool muted = !(calls.mic_muted->load() && calls.speaker_muted->load());
        calls.mic_muted->store(muted);
        calls.speaker_muted->store(muted);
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
    Effect operator()(msg::ToggleSharePicker&) { return toggle_share_picker(state); }
    Effect operator()(msg::ShareSourcesLoaded& m) {
        share_sources_loaded(state, m);
        return Effect::none();
    }
    Effect operator()(msg::PickShareSource& m) {
        pick_share_source(state, m.source_id);
        return Effect::none();
    }
    Effect operator()(msg::StopSharing&) {
        stop_share(state);
        return Effect::none();
    }
    Effect operator()(msg::ToggleStreamEnlarged&) {
        toggle_stream_enlarged(state);
        return Effect::none();
    }
    Effect operator()(msg::ToggleStreamMuted&) {
        toggle_stream_audio_mute(state);
        return Effect::none();
    }
    Effect operator()(msg::ToggleSystemAudio&) {
        toggle_share_system_audio(state);
        return Effect::none();
    }
};

bool rings_here(const std::optional<api::MyCall>& call) {
    return call && call->status == "ringing" && !call->is_caller;
}

// The ringtone sounds exactly while a call rings here that the user has not answered or
// declined, however the call left ringing.
void follow_ringtone(CallState& calls, const std::optional<std::string>& speaker) {
    const bool ring = rings_here(calls.my_call) && calls.my_call->call_id != calls.silenced_call;
    if (ring == calls.ringtone_on) return;
    calls.ringtone_on = ring;
    if (ring) platform::play_ringtone(speaker);
    else platform::stop_ringtone();
}

bool blocked(const AppState& state, const std::string& user_id) {
    return !user_id.empty() && std::ranges::find(state.friends.blocked_users, user_id, &api::UserBrief::user_id) !=
                                   state.friends.blocked_users.end();
}

}  // namespace

bool call_rings_here(const CallState& calls) { return rings_here(calls.my_call); }

Effect withdraw_call_notice() {
    job::Notify withdraw;
    withdraw.sound = false;
    withdraw.tag = std::string(call_notice_tag);
    withdraw.withdraw = true;
    return Effect::task(MessageJob{std::move(withdraw)});
}

void unmute_in_place(CallState& calls) {
    calls.mic_muted->store(false);
    calls.speaker_muted->store(false);
}

void give_back_room_switches(CallState& calls) {
    if (!calls.room_switches) return;
    calls.mic_muted = std::move(calls.room_switches->mic_muted);
    calls.speaker_muted = std::move(calls.room_switches->speaker_muted);
    calls.room_switches.reset();
}

void end_local_session(CallState& calls) {
    give_back_room_switches(calls);
    calls.active_call.reset();
    calls.call_key.reset();
    calls.media_connected = false;
    calls.own_link_lost = false;
    calls.call_line.reset();
    calls.placed_call.reset();
    reset_screen_share(calls);
}

Effect my_call_loaded(AppState& state, std::optional<api::MyCall> call) {
    auto& calls = state.calls;
    const bool was_ringing = rings_here(calls.my_call);
    const bool rings = rings_here(call);
    // A blocked user's call is declined at the backend without a sound, a notice or a card.
    if (rings && blocked(state, call->peer_user_id)) {
        if (!can_call(state)) return Effect::none();
        return call_request(state, CallsTask::DeclineUnheard, call->call_id);
    }
    Effect effect = Effect::none();
    if (rings && !was_ringing) clear_failure_line(state);
    if (rings && !was_ringing)
        effect = Effect::task(MessageJob{job::Notify{.summary = "Incoming call",
                                                     .body = call->peer_display_name + " is calling you",
                                                     .sound = false,
                                                     .tag = std::string(call_notice_tag)}});
    // A call that rang here and went without the user answering or declining it: a missed call.
    if (was_ringing && calls.my_call->call_id != calls.silenced_call && !(call && call->call_id == calls.my_call->call_id)) {
        const std::string& name = calls.my_call->peer_display_name;
        state.set_toast(named_toast(ToastCause::MissedCall, name), true);
    }
    // The session of a call placed here is not the backend's report to end: it ends by its own
    // events or by hanging up.
    if (!call && !calls.placed_call) {
        // An end the backend made while this side was cut from it is said as that cut.
        const auto line = calls.active_call ? note_quiet_end(state, calls.own_link_lost) : std::nullopt;
        end_local_session(calls);
        if (line) show_end_line(state, *line);
    }
    calls.my_call = std::move(call);
    follow_ringtone(calls, state.settings.output_device);
    return effect;
}

Effect end_call_with_gone_peer(AppState& state, const std::string& peer_id) {
    CallLine line{CallCause::PeerGone, peer_id};
    auto& calls = state.calls;
    if (call_peer(calls) != peer_id) {
        // Its end came just before the word of why: the line says it now.
        const auto& quiet = calls.quiet_end;
        if (quiet && quiet->peer_id == peer_id && state.now.wall_ms - quiet->at_ms <= quiet_end_explained_ms) {
            if (quiet->media_ran) line.cause = CallCause::PeerGoneMidCall;
            calls.quiet_end.reset();
            show_end_line(state, std::move(line));
        }
        return Effect::none();
    }
    // A presence word alone ends no call whose media flows or whose peer's live link is up: the
    // silence watch, the backend's word of the call or the peer's own end say when it ends.
    if (calls.media_connected || peer_link_is_up(state, peer_id)) {
        calls.gone_word = CallState::QuietEnd{peer_id, state.now.wall_ms};
        return Effect::none();
    }
    const auto call_id = known_call_id(calls);
    if (rings_here(calls.my_call) && !calls.active_call) {
        // It never ran here: a missed call, which rings no more even if it is reported again.
        Effect missed = my_call_loaded(state, std::nullopt);
        if (call_id) calls.silenced_call = *call_id;
        return missed;
    }
    end_local_session(calls);
    calls.my_call.reset();
    follow_ringtone(calls, state.settings.output_device);
    show_end_line(state, std::move(line));
    if (!call_id || !can_call(state)) return Effect::none();
    return call_request(state, CallsTask::EndFailedCall, *call_id);
}

void clear_stale_end_line(AppState& state) {
    auto& calls = state.calls;
    const auto& line = calls.end_line;
    if (!line) return;
    const bool gone = line->cause == CallCause::PeerGone || line->cause == CallCause::PeerGoneMidCall;
    const bool gone_back = gone && friend_is_back(state, line->detail);
    // Back so soon, a friend whose call ran did not go: their connection dropped.
    if (gone_back && line->cause == CallCause::PeerGoneMidCall) {
        const CallLine dropped{CallCause::PeerDropped, line->detail};
        if (calls.call_line == line) calls.call_line = dropped;
        calls.end_line = dropped;
        return;
    }
    const bool passed = calls.end_line_until && state.now.mono >= *calls.end_line_until;
    if (!gone_back && !passed) return;
    if (calls.call_line == line) calls.call_line.reset();
    clear_failure_line(state);
}

Effect reduce_calls(AppState& state, CallsMsg msg) {
    Effect effect = std::visit(CallsHandlers{state}, msg);
    follow_ringtone(state.calls, state.settings.output_device);
    return effect;
}

}  // namespace quorvane::update
