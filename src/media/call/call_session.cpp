#include "media/call/call_session.hpp"

#include <set>
#include <utility>

#include "media/audio_devices.hpp"
#include "media/call/call_media_tasks.hpp"
#include "media/call/share_control.hpp"
#include "media/session_support.hpp"
#include "net/client/client.hpp"
#include "net/dispatch/router.hpp"
#include "records/voice_controls.hpp"
#include "runtime/broadcast.hpp"
#include "runtime/select.hpp"
#include "runtime/task.hpp"
#include "runtime/timer.hpp"
#include "util/log.hpp"

namespace quorvane::media {

using namespace runtime::awaitable_operators;

namespace {

namespace asio = runtime::asio;

runtime::Task<client::Outcome> call(client::ApiHandle client, std::string name, api::BackendObject args) {
    return backend_call(std::move(client), std::move(name), std::move(args));
}

// Ends the companion tasks the session owns at every exit.
struct AbortOnExit {
    explicit AbortOnExit(runtime::TaskHandle t) : task(std::move(t)) {}
    AbortOnExit(const AbortOnExit&) = delete;
    ~AbortOnExit() { task.abort(); }
    runtime::TaskHandle task;
};

// Everything set-up leaves for signalling and the event loop, in the order it was made. Members
// are released in reverse order.
struct Call {
    CallSession& in;
    CallEventSender& events;
    runtime::Executor ex;
    std::shared_ptr<webrtc::PeerConnection> pc{};
    std::optional<StopSender> speaker_stop{};
    std::shared_ptr<std::atomic<float>> network_delay{};
    std::optional<AbortOnExit> stats{};
    std::shared_ptr<DataChannelWatch> channels = std::make_shared<DataChannelWatch>();
    std::optional<StopSender> mic_stop{};
    std::optional<AbortOnExit> keepalive{};
    std::shared_ptr<CallConnection> connection = std::make_shared<CallConnection>();
    std::optional<runtime::Sender<std::string>> call_id_tx{};
    std::string call_id{};
    std::optional<ShareState> share{};
    std::shared_ptr<ShareAudio> share_audio = std::make_shared<ShareAudio>();
    std::shared_ptr<SpeakerBuffer> speaker{};  // also plays the system audio of the peer's share
    bool answered = false;
    bool hung_up = false;

    ~Call() {
        // A watch still sleeping must not fail a call that is over.
        connection->over = true;
        // Nor may a capture outlive it.
        if (share) share->stop->store(true);
        // The reducer lets the session go as it asks for the hang-up, which may still wait here.
        while (auto command = in.commands.try_recv())
            if (std::holds_alternative<api::call_command::HangUp>(*command)) hung_up = true;
        // The peer hears it over the call's own connection: no backend needed. A session that
        // just stops (a killed program, a failure) says nothing.
        if (hung_up && pc) runtime::spawn(ex, say_hung_up(pc, channels));
    }
};

// --- signalling

using Failed = api::call_event::Failed;
using Kind = Failed::Kind;

// A step the media library refused: its words go to the log, the call says which step.
Failed said_by_the_library(Kind step, const std::string& words) {
    log::line("Quorvane call: " + words);
    return {step};
}

// The id a `calls:startCall` reply names; empty for any other reply.
std::string placed_call_id(const client::Outcome& outcome) {
    const std::string* id = outcome && outcome->kind == api::BackendReply::Kind::Value ? outcome->value.as_string() : nullptr;
    return id ? *id : std::string();
}

// Placing the call is a task of its own, so that it outlives a session cancelled before the
// backend answered: the backend then holds a call that only the reply names. The id goes to the
// reducer as `Placed` before the session hears the reply; when nobody takes events any more, the
// call is ended here, whatever the backend answers.
runtime::Task<void> place_call(client::ApiHandle client, api::BackendObject args, CallEventSender events,
                               runtime::Sender<client::Outcome> reply) {
    api::BackendObject end;
    end["sessionToken"] = args["sessionToken"];
    auto starting = call(client, "calls:startCall", std::move(args));
    client::Outcome outcome = co_await std::move(starting);
    const std::string id = placed_call_id(outcome);
    if (!id.empty()) {
        api::CallEvent placed = api::call_event::Placed{id};
        auto posting = events.send(std::move(placed));
        const bool heard = co_await std::move(posting);
        if (!heard) {
            end["callId"] = id;
            auto ending = call(client, "calls:endCall", std::move(end));
            (void)co_await std::move(ending);
            co_return;
        }
    }
    reply.send(std::move(outcome));
}

runtime::Task<std::optional<api::call_event::Failed>> signal_as_caller(Call& c) {
    const auto& role = std::get<api::call_role::Caller>(c.in.role);
    if (auto channel = c.pc->create_data_channel("screenshare")) {
        runtime::spawn(c.ex, attach_screen_share_receiver(*channel, c.events, c.share_audio, c.speaker));
        c.channels->set(*channel);
    }
    auto offering = c.pc->create_offer();
    auto offer = co_await std::move(offering);
    if (!offer) co_return said_by_the_library(Kind::CannotStart, offer.error());
    auto setting = c.pc->set_local_description(*offer);
    auto set = co_await std::move(setting);
    if (!set) co_return Failed{Kind::CannotStart};
    auto local = c.pc->local_description();
    if (!local) co_return Failed{Kind::CannotStart};
    if (role.conversation_id.empty() || role.callee_user_id.empty()) co_return Failed{Kind::NoTarget};

    api::BackendObject args;
    args["sessionToken"] = c.in.session_token;
    args["conversationId"] = role.conversation_id;
    args["calleeId"] = role.callee_user_id;
    args["offerSdp"] = description_text(*local);
    auto reply = runtime::make_channel<client::Outcome>();
    runtime::spawn(c.ex, place_call(c.in.client, std::move(args), c.events, std::move(reply.first)));
    auto next = reply.second.recv();
    std::optional<client::Outcome> outcome = co_await std::move(next);
    if (!outcome) co_return Failed{Kind::CannotStart};
    std::string id = placed_call_id(*outcome);
    if (id.empty()) co_return backend_failure(*outcome, Kind::CannotStart);
    c.call_id = std::move(id);
    c.call_id_tx->send(c.call_id);
    c.call_id_tx.reset();
    co_return std::nullopt;
}

runtime::Task<std::optional<api::call_event::Failed>> signal_as_callee(Call& c) {
    const auto& role = std::get<api::call_role::Callee>(c.in.role);
    if (role.call_id.empty()) co_return Failed{Kind::NoCall};
    c.call_id = role.call_id;
    c.call_id_tx->send(c.call_id);
    c.call_id_tx.reset();
    if (role.offer_sdp.empty()) co_return Failed{Kind::NoOffer};
    auto offer = read_description_text(role.offer_sdp);
    if (!offer) co_return Failed{Kind::BadOffer};
    auto applying = c.pc->set_remote_description(*offer);
    auto applied = co_await std::move(applying);
    if (!applied) co_return Failed{Kind::CannotJoin};
    auto answering = c.pc->create_answer();
    auto answer = co_await std::move(answering);
    if (!answer) co_return said_by_the_library(Kind::CannotJoin, answer.error());
    auto setting = c.pc->set_local_description(*answer);
    auto set = co_await std::move(setting);
    if (!set) co_return Failed{Kind::CannotJoin};
    auto local = c.pc->local_description();
    if (!local) co_return Failed{Kind::CannotJoin};

    api::BackendObject args;
    args["sessionToken"] = c.in.session_token;
    args["callId"] = c.call_id;
    args["accept"] = true;
    args["answerSdp"] = description_text(*local);
    auto responding = call(c.in.client, "calls:respond", std::move(args));
    client::Outcome outcome = co_await std::move(responding);
    // Only a reply that went through counts as accepted.
    if (!outcome || outcome->kind != api::BackendReply::Kind::Value)
        co_return backend_failure(outcome, Kind::CannotJoin);
    c.answered = true;
    c.connection->answered = true;
    co_return std::nullopt;
}

// --- the event loop

bool is_other_call(const Call& c, const std::string& frame_call_id) {
    return !frame_call_id.empty() && frame_call_id != c.call_id;
}

void apply_candidate(Call& c, AppliedCandidates& applied, std::string key, const std::string* text) {
    auto candidate = applied.take(std::move(key), text);
    if (candidate && c.pc->add_ice_candidate(*candidate)) ++c.connection->remote_candidates;
}

// The peer ended or declined the call: the orderly end.
runtime::Task<void> end_by_peer(Call& c, bool declined = false) {
    if (c.share) c.share->stop->store(true);
    if (!c.connection->connected) {
        api::BackendObject args;
        args["sessionToken"] = c.in.session_token;
        args["callId"] = c.call_id;
        auto ending = call(c.in.client, "calls:endCall", std::move(args));
        (void)co_await std::move(ending);
    }
    auto posted = post_call_event(c.events, api::call_event::Ended{declined});
    co_await std::move(posted);
    c.mic_stop->send();
    c.speaker_stop->send();
    c.pc->close();
}

// One realtime frame; true when it ended the call.
runtime::Task<bool> on_frame(Call& c, const api::CallSignal& s, AppliedCandidates& applied) {
    if (is_other_call(c, s.call_id)) co_return false;
    switch (s.kind) {
        case api::CallSignalKind::Answered: {
            if (c.answered) co_return false;
            auto answer = read_description_text(s.answer_sdp);
            if (!answer) co_return false;
            auto applying = c.pc->set_remote_description(*answer);
            auto result = co_await std::move(applying);
            if (result) {
                c.answered = true;
                c.connection->answered = true;
            }  // else a later answer may still be applied
            co_return false;
        }
        case api::CallSignalKind::Declined: {
            auto ending = end_by_peer(c, true);
            co_await std::move(ending);
            co_return true;
        }
        case api::CallSignalKind::Ended: {
            auto ending = end_by_peer(c);
            co_await std::move(ending);
            co_return true;
        }
        case api::CallSignalKind::Ice:
            apply_candidate(c, applied, AppliedCandidates::realtime_key(s.candidate), &s.candidate);
            co_return false;
        case api::CallSignalKind::Incoming: break;
    }
    co_return false;
}

runtime::Task<void> poll_peer_candidates(Call& c, AppliedCandidates& applied) {
    api::BackendObject args;
    args["sessionToken"] = c.in.session_token;
    args["callId"] = c.call_id;
    auto listing = call(c.in.client, "calls:listPeerIceCandidates", std::move(args));
    client::Outcome outcome = co_await std::move(listing);
    const api::BackendArray* rows = outcome && outcome->kind == api::BackendReply::Kind::Value ? outcome->value.as_array() : nullptr;
    if (!rows) co_return;
    for (const api::BackendValue& row : *rows) {
        const api::BackendObject* o = row.as_object();
        if (!o) continue;
        const auto id = o->find("id");
        const std::string* id_text = id == o->end() ? nullptr : id->second.as_string();
        if (!id_text) continue;
        const auto candidate = o->find("candidate");
        const std::string* text = candidate == o->end() ? nullptr : candidate->second.as_string();
        apply_candidate(c, applied, *id_text, text);
    }
}

// `inbox` holds the frames since the session began: those that came while the call was placed
// or answered are taken now that the call's id is known.
runtime::Task<void> event_loop(Call& c, runtime::Receiver<FrameEvent>& inbox) {
    runtime::Interval poll(c.ex, c.in.timings.ice_poll);
    AppliedCandidates applied;
    bool commands_open = true;
    for (;;) {
        // Each branch only waits: nothing is taken until its branch has won.
        std::size_t ready = 0;
        if (commands_open) {
            auto waiting = runtime::on_strand(inbox.wait_ready() || poll.tick() || c.in.commands.wait_ready());
            auto won = co_await std::move(waiting);
            ready = won.index();
        } else {
            auto waiting = runtime::on_strand(inbox.wait_ready() || poll.tick());
            auto won = co_await std::move(waiting);
            ready = won.index();
        }
        if (ready == 1) {
            auto polling = poll_peer_candidates(c, applied);
            co_await std::move(polling);
            continue;
        }
        if (ready == 2) {
            std::optional<api::CallCommand> command = c.in.commands.try_recv();
            if (!command) {
                commands_open = false;  // the reducer's end went away: realtime and polling go on
                continue;
            }
            if (std::holds_alternative<api::call_command::HangUp>(*command)) {
                c.hung_up = true;  // said as the session is let go, which follows at once
                continue;
            }
            auto handling = handle_call_command(std::move(*command), *c.channels, c.share, *c.share_audio, c.in.share_runner, c.events);
            co_await std::move(handling);
            continue;
        }
        std::optional<FrameEvent> event = inbox.try_recv();
        if (!event) continue;
        if (const auto* frame = std::get_if<api::RealtimeFrame>(&*event)) {
            const auto* signal = std::get_if<api::CallSignal>(frame);
            if (!signal) continue;
            auto handling = on_frame(c, *signal, applied);
            const bool over = co_await std::move(handling);
            if (over) co_return;
        } else if (std::holds_alternative<runtime::Closed>(*event)) {
            co_await runtime::sleep_for(c.in.timings.resubscribe_delay);
            client::start_connection_once(c.in.client);
            inbox = subscribe_frames(c.in.client, c.ex);
        }
        // Lagged: some frames were lost; the poll still brings the candidates.
    }
}

// --- the steps of a call's start, in their order; a step that fails says why

// Without a microphone or a speaker there is no call to make: it says so before anything starts,
// and the other side never rings. False when it said so.
runtime::Task<bool> find_call_devices(const CallSession& session, CallEventSender& events) {
    auto looking = off_runtime([in = session.input_host, in_name = session.input_device, out = session.output_host,
                                out_name = session.output_device] {
        return missing_call_devices(in.get(), in_name, out.get(), out_name);
    });
    auto missing = co_await std::move(looking);
    if (!missing) co_return true;
    api::CallEvent failed = Failed{.kind = Kind::DevicesMissing, .missing = *missing};
    auto sent = events.send(std::move(failed));
    co_await std::move(sent);
    co_return false;
}

// The peer connection with our codec and the ICE servers. webrtcbin carries its own RTP
// interceptors, so codec and interceptor set-up cannot fail apart from the connection.
std::optional<Failed> open_call_connection(Call& c) {
    webrtc::PeerConfig config;
    config.ice_servers = call_ice_servers();
    auto made = webrtc::PeerConnection::create(c.ex, std::move(config));
    if (!made) return Failed{Kind::NoMedia, made.error()};
    c.pc = *made;
    if (!c.pc->add_audio_track()) return Failed{Kind::NoMicTrack};
    return std::nullopt;
}

// The speaker, and what plays on it: the peer's voice, delayed as the statistics measure the
// network, and the system audio of the peer's screen share.
runtime::Task<std::optional<Failed>> open_call_speaker(Call& c) {
    auto buffer = std::make_shared<SpeakerBuffer>();
    c.speaker = buffer;
    auto speaker_channel = make_stop_channel();
    c.speaker_stop.emplace(std::move(speaker_channel.first));
    auto opening_speaker = off_runtime([host = c.in.output_host, name = c.in.output_device, buffer,
                                        deafen = c.in.deafened, stop = std::move(speaker_channel.second)]() mutable {
        return open_speaker(host.get(), name, buffer, deafen, std::move(stop));
    });
    auto speaker = co_await std::move(opening_speaker);
    if (!speaker) co_return Failed{.kind = Kind::Device, .device = std::move(speaker.error())};

    c.network_delay = std::make_shared<std::atomic<float>>(0.0f);
    c.stats.emplace(runtime::spawn(c.ex, poll_call_stats(c.pc, c.network_delay, c.in.timings.stats_period)));
    c.pc->on_track([buffer, gains = c.in.peer_gains, delay = c.network_delay](std::shared_ptr<webrtc::RemoteTrack> t) {
        receive_call_audio_on_stream(*t, buffer, gains, delay);
    });
    c.pc->on_data_channel([ex = c.ex, events = c.events, channels = c.channels, audio = c.share_audio,
                           buffer](std::shared_ptr<webrtc::DataChannel> channel) {
        runtime::spawn(ex, attach_screen_share_receiver(channel, events, audio, buffer));
        channels->set(std::move(channel));
    });
    co_return std::nullopt;
}

// The microphone's packets go out from its own thread: a hop through the runtime would wake one
// more thread every 20 ms.
runtime::Task<std::optional<Failed>> open_call_microphone(Call& c) {
    auto sender = call_audio_sender(c.pc);
    auto mic_channel = make_stop_channel();
    c.mic_stop.emplace(std::move(mic_channel.first));
    auto opening_mic = off_runtime([host = c.in.input_host, name = c.in.input_device, mute = c.in.mic_muted,
                                    gate = c.in.noise_gate, sender,
                                    stop = std::move(mic_channel.second)]() mutable {
        PacketSink packets = [sender](std::vector<std::uint8_t> payload) { sender->send(payload); };
        return open_microphone(host.get(), name, mute, gate, std::move(packets), std::move(stop));
    });
    auto mic = co_await std::move(opening_mic);
    if (!mic) co_return Failed{.kind = Kind::Device, .device = std::move(mic.error())};
    c.keepalive.emplace(runtime::spawn(c.ex, keep_rtp_alive(sender, rtp_keepalive_period)));
    co_return std::nullopt;
}

// Our candidates go to the backend once the call has its id; the connection's states and the
// watches for a connection that never comes up or falls silent report to the reducer.
void start_call_watches(Call& c) {
    auto candidates = runtime::make_channel<webrtc::IceCandidateInit>();
    c.pc->on_ice_candidate([connection = c.connection, tx = std::move(candidates.first)](
                               std::optional<webrtc::IceCandidateInit> candidate) {
        if (!candidate) return;  // the end of gathering
        ++connection->local_candidates;
        tx.send(std::move(*candidate));
    });
    auto call_id = runtime::make_channel<std::string>();
    c.call_id_tx.emplace(std::move(call_id.first));
    runtime::spawn(c.ex, forward_call_ice(c.in.session_token, std::move(candidates.second), c.in.client,
                                          std::move(call_id.second)));
    c.pc->on_ice_connection_state([connection = c.connection](webrtc::IceConnectionState s) { connection->set_ice_state(s); });
    c.pc->on_connection_state([ex = c.ex, events = c.events, connection = c.connection](webrtc::PeerConnectionState s) {
        if (auto event = on_call_connection_state(*connection, s)) runtime::spawn(ex, post_call_event(events, std::move(*event)));
    });
    runtime::spawn(c.ex, watch_call_connection(c.connection, c.events, c.in.timings.connect_timeout));
    runtime::spawn(c.ex, watch_call_silence(c.pc, c.connection, c.events, c.in.timings.silence_timeout));
}

runtime::Task<std::optional<api::call_event::Failed>> signal_call(Call& c) {
    if (std::holds_alternative<api::call_role::Caller>(c.in.role)) {
        auto signalling = signal_as_caller(c);
        co_return co_await std::move(signalling);
    }
    auto signalling = signal_as_callee(c);
    co_return co_await std::move(signalling);
}

}  // namespace

runtime::Task<void> run_call_session(CallSession session, CallEventSender events) {
    const runtime::Executor ex = co_await asio::this_coro::executor;
    Call c{session, events, ex};
    // Frames are taken from the start: the peer's answer, decline or end may come before the
    // backend has answered this side's own request.
    client::start_connection_once(session.client);
    runtime::Receiver<FrameEvent> inbox = subscribe_frames(session.client, ex);

    auto finding = find_call_devices(session, events);
    if (!co_await std::move(finding)) co_return;
    if (auto failure = open_call_connection(c)) {
        auto failed = post_call_failure(events, std::move(*failure));
        co_await std::move(failed);
        co_return;
    }
    auto opening_speaker = open_call_speaker(c);
    if (auto failure = co_await std::move(opening_speaker)) {
        auto failed = post_call_failure(events, std::move(*failure));
        co_await std::move(failed);
        c.pc->close();
        co_return;
    }
    auto opening_mic = open_call_microphone(c);
    if (auto failure = co_await std::move(opening_mic)) {
        auto failed = post_call_failure(events, std::move(*failure));
        co_await std::move(failed);
        c.speaker_stop->send();
        c.pc->close();
        co_return;
    }
    start_call_watches(c);

    auto connecting = post_call_event(events, api::call_event::Connecting{});
    co_await std::move(connecting);
    auto signalling = signal_call(c);
    if (auto failure = co_await std::move(signalling)) {
        auto failed = post_call_failure(events, std::move(*failure));
        co_await std::move(failed);
        co_return;
    }
    auto looping = event_loop(c, inbox);
    co_await std::move(looping);
}

}  // namespace quorvane::media
