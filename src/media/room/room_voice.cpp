#include "media/room/room_voice.hpp"

#include "media/audio_devices.hpp"
#include "media/call/call_media_tasks.hpp"
#include "media/room/voice_links.hpp"
#include "media/session_support.hpp"
#include "runtime/select.hpp"
#include "runtime/task.hpp"
#include "runtime/timer.hpp"

namespace quorvane::media {

using namespace runtime::awaitable_operators;

namespace {

using Kind = api::VoiceRoomEventKind;

runtime::Task<void> report(Room& room, api::VoiceRoomEvent event) {
    if (event.kind == Kind::Status) room.watch->shown = false;
    if (event.kind == Kind::Connected) room.watch->shown = true;
    auto sent = room.events.send(std::move(event));
    (void)co_await std::move(sent);
}

// "Voice connected" follows the links that are up: repeated while one is, and replaced by the
// line of the room once the last one has gone.
runtime::Task<void> report_connection(Room& room) {
    if (room.watch->connected > 0) {
        auto said = report(room, api::VoiceRoomEvent::of(Kind::Connected));
        co_await std::move(said);
    } else if (room.watch->shown) {
        auto said = report(room, in_voice_status(room.links.size()));
        co_await std::move(said);
    }
}

// Who offers: the member whose id sorts first, byte by byte.
bool offers_to(const std::string& own, const std::string& peer) { return own < peer; }

runtime::Task<void> add_member(Room& room, const std::string& peer) {
    if (room.links.size() >= max_voice_links) {
        if (!room.room_full_reported) {
            room.room_full_reported = true;
            auto full = report(room, api::VoiceRoomEvent::of(Kind::RoomFull));
            co_await std::move(full);
        }
        co_return;
    }
    auto built = build_voice_link(room, peer);
    if (!built) {
        auto said = report(room, std::move(built.error()));
        co_await std::move(said);
        co_return;
    }
    room.tracks->add(built->pc);
    if (!offers_to(room.in.own_user_id, peer)) {
        room.links.emplace(peer, std::move(*built));  // waits for the member's offer
        co_return;
    }
    VoiceLink link = std::move(*built);
    auto offering = offer_on_link(room, link);
    auto offered = co_await std::move(offering);
    if (!offered) {
        close_link(room, link);
        auto said = report(room, std::move(offered.error()));
        co_await std::move(said);
        co_return;
    }
    room.links.emplace(peer, std::move(link));
}

// Gives false when the room is full before this user has any link: the session ends.
runtime::Task<bool> membership_pass(Room& room) {
    auto listing = list_members(room);
    std::optional<std::set<std::string>> others = co_await std::move(listing);
    if (!others) co_return true;
    room.members = *others;
    if (room.links.empty() && others->size() >= api::voice_room_max_people) {
        auto full = report(room, api::VoiceRoomEvent::of(Kind::RoomFull));
        co_await std::move(full);
        auto ended = report(room, api::VoiceRoomEvent::of(Kind::Ended));
        co_await std::move(ended);
        co_return false;
    }
    std::vector<std::string> departed;
    for (const auto& [peer, link] : room.links)
        if (!others->contains(peer)) departed.push_back(peer);
    for (const std::string& peer : departed) {
        auto ending = end_departed_link(room, peer);
        co_await std::move(ending);
    }
    std::erase_if(room.refused, [&](const std::string& peer) { return !others->contains(peer); });
    std::erase_if(room.failed_links, [&](const auto& failed) { return !others->contains(failed.first); });
    for (const std::string& peer : *others) {
        if (room.links.contains(peer) || room.refused.contains(peer)) continue;
        if (const auto failed = room.failed_links.find(peer); failed != room.failed_links.end() && failed->second >= max_link_failures)
            continue;
        auto adding = add_member(room, peer);
        co_await std::move(adding);
    }
    // While a link is up the line stays "Voice connected": a count between two ICE passes would
    // only make it flicker (and the band move) in a room that does not change.
    auto said = report(room, room.watch->connected > 0 ? api::VoiceRoomEvent::of(Kind::Connected)
                                                       : in_voice_status(room.links.size()));
    co_await std::move(said);
    co_return true;
}

// A member who vanished (killed, or off the network) sends no goodbye and the link's state never
// says so: a link from whose member nothing at all arrives is ended at the backend and dropped.
// The next pass offers afresh while the backend still lists them, up to `max_link_failures`.
runtime::Task<void> drop_silent_links(Room& room) {
    for (const std::string& peer : silent_members(room, runtime::Clock::now())) {
        ++room.failed_links[peer];
        auto ending = end_departed_link(room, peer);
        co_await std::move(ending);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(room.in.timings.silence_timeout).count();
        auto said = report(room, api::VoiceRoomEvent::status(api::VoiceRoomSaid::MemberSilent,
                                                             static_cast<std::size_t>(seconds)));
        co_await std::move(said);
    }
}

runtime::Task<void> ice_pass(Room& room) {
    auto dropping = drop_silent_links(room);
    co_await std::move(dropping);
    const std::set<std::string> ids = room.ice_poll_links;
    for (const std::string& id : ids) {
        auto polling = poll_link_candidates(room, id);
        co_await std::move(polling);
    }
    auto said = report_connection(room);
    co_await std::move(said);
}

// The audio devices, opened off the runtime; the stop senders stay with the caller.
struct Devices {
    std::optional<StopSender> mic_stop;
    std::optional<StopSender> speaker_stop;
    std::optional<runtime::TaskHandle> keepalive;
    void stop() {
        if (mic_stop) mic_stop->send();
        if (speaker_stop) speaker_stop->send();
        if (keepalive) keepalive->abort();
    }
    Devices() = default;
    Devices(const Devices&) = delete;
    Devices& operator=(const Devices&) = delete;
    ~Devices() {
        if (keepalive) keepalive->abort();
    }
};

runtime::Task<std::optional<api::DeviceFailure>> open_devices(Room& room, Devices& devices) {
    const RoomVoiceSession& in = room.in;
    auto speaker_channel = make_stop_channel();
    devices.speaker_stop.emplace(std::move(speaker_channel.first));
    auto opening_speaker = off_runtime([host = in.output_host, name = in.output_device, buffer = room.speaker,
                                        deafen = in.deafened, stop = std::move(speaker_channel.second)]() mutable {
        return open_speaker(host.get(), name, buffer, deafen, std::move(stop));
    });
    auto speaker = co_await std::move(opening_speaker);
    if (!speaker) co_return std::move(speaker.error());

    // The packets go out from the microphone's own thread, as a call's do.
    auto sender = room_audio_sender(room.tracks);
    auto mic_channel = make_stop_channel();
    devices.mic_stop.emplace(std::move(mic_channel.first));
    auto opening_mic = off_runtime([host = in.input_host, name = in.input_device, mute = in.mic_muted, gate = in.noise_gate,
                                    sender, stop = std::move(mic_channel.second)]() mutable {
        PacketSink packets = [sender](std::vector<std::uint8_t> payload) { sender->send(payload); };
        return open_microphone(host.get(), name, mute, gate, std::move(packets), std::move(stop));
    });
    auto mic = co_await std::move(opening_mic);
    if (!mic) co_return std::move(mic.error());
    devices.keepalive.emplace(runtime::spawn(room.ex, keep_rtp_alive(sender, rtp_keepalive_period)));
    co_return std::nullopt;
}

}  // namespace

runtime::Task<void> run_room_voice(RoomVoiceSession session, VoiceRoomEventSender events) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    Devices devices;
    // Declared after the devices: the links close before the devices are let go.
    Room room{session, events, ex};
    room.config.ice_servers = call_ice_servers();
    // Frames are taken from the start: an offer that comes while the devices open waits here.
    client::start_connection_once(session.client);
    runtime::Receiver<FrameEvent> inbox = subscribe_frames(session.client, ex);

    auto opening = open_devices(room, devices);
    std::optional<api::DeviceFailure> failure = co_await std::move(opening);
    if (failure) {
        devices.stop();
        auto said = report(room, api::VoiceRoomEvent::error(std::move(*failure)));
        co_await std::move(said);
        co_return;
    }
    auto connecting = report(room, api::VoiceRoomEvent::of(Kind::Connecting));
    co_await std::move(connecting);
    auto joining = report(room, api::VoiceRoomEvent::status(api::VoiceRoomSaid::Joining));
    co_await std::move(joining);

    // Without a stop channel the session runs until it is aborted: a sender kept here never fires.
    std::optional<runtime::Sender<bool>> never;
    if (!session.stop) {
        auto [tx, rx] = runtime::make_channel<bool>();
        never.emplace(std::move(tx));
        session.stop.emplace(std::move(rx));
    }
    const auto& timings = session.timings;
    runtime::Clock::time_point membership_due = runtime::Clock::now();
    runtime::Clock::time_point ice_due = membership_due;

    for (;;) {
        // Each branch only waits: nothing is taken until its branch has won.
        auto waiting = runtime::on_strand(inbox.wait_ready() || runtime::sleep_until(membership_due) ||
                                          runtime::sleep_until(ice_due) || session.stop->wait_ready());
        auto won = co_await std::move(waiting);
        switch (won.index()) {
            case 0: {
                std::optional<FrameEvent> event = inbox.try_recv();
                if (!event) break;
                if (const auto* frame = std::get_if<api::RealtimeFrame>(&*event)) {
                    if (const auto* signal = std::get_if<api::VoiceLinkSignal>(frame)) {
                        auto handling = on_link_signal(room, *signal);
                        co_await std::move(handling);
                    } else if (const auto* notice = std::get_if<api::ChangeNotice>(frame)) {
                        // Somebody came or went: the next listing a full period from now.
                        if (api::wakes(*notice, api::Wakes::VoiceRoom, session.channel_id))
                            membership_due = runtime::Clock::now() + timings.membership_poll;
                    }
                } else if (std::holds_alternative<runtime::Closed>(*event)) {
                    auto waiting_out = runtime::sleep_for(timings.resubscribe_delay);
                    co_await std::move(waiting_out);
                    client::start_connection_once(session.client);
                    inbox = subscribe_frames(session.client, ex);
                }
                // Lagged: some frames were lost; the polls bring the members and candidates.
                break;
            }
            case 1: {
                auto passing = membership_pass(room);
                const bool go_on = co_await std::move(passing);
                if (!go_on) {
                    devices.stop();
                    co_return;
                }
                membership_due = runtime::next_tick_due(membership_due, runtime::Clock::now(), timings.membership_poll);
                break;
            }
            case 2: {
                auto passing = ice_pass(room);
                co_await std::move(passing);
                ice_due += timings.ice_poll;  // missed ticks come back to back
                break;
            }
            default: {
                // Asked to stop (or the asker went away): links closed, devices stopped, ended.
                for (auto& [peer, link] : room.links) close_link(room, link);
                room.links.clear();
                devices.stop();
                auto ended = report(room, api::VoiceRoomEvent::of(Kind::Ended));
                co_await std::move(ended);
                co_return;
            }
        }
    }
}

}  // namespace quorvane::media
