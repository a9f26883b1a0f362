/*
 * Carries the peer connections to other members from building through negotiation to closing. On
 * the offering side build_voice_link comes first, then offer_on_link, and on_link_signal later
 * brings the answer; an incoming offer is built and answered in one go. Local candidates queue
 * until the link has an id, while remote ones arrive by frame and by poll and are taken only once
 * a remote description is set. The flags that connection handlers touch sit behind shared
 * pointers, so a handler may outlive its link.
 */
#include "media/room/voice_links.hpp"

#include <utility>

#include "media/call/call_media_tasks.hpp"
#include "media/session_support.hpp"
#include "runtime/task.hpp"

namespace quorvane::media {

using api::VoiceLinkSignal;
using api::VoiceLinkSignalKind;
using Said = api::VoiceRoomSaid;

// close_link leaves `links` itself alone, so closing inside this loop is sound. The destructor
// body runs before any member is released, so the track list, the watch and the poll set that
// close_link uses still exist.
Room::~Room() {
    for (auto& [peer, link] : links) close_link(*this, link);
}

// Both arguments are taken by value because the connection-state handler spawns this detached: the
// task must own what it sends. The result of the send is dropped.
runtime::Task<void> post_room_event(VoiceRoomEventSender events, api::VoiceRoomEvent event) {
    auto sent = events.send(std::move(event));
    (void)co_await std::move(sent);
}

api::VoiceRoomEvent in_voice_status(std::size_t links) { return api::VoiceRoomEvent::status(Said::InVoice, links); }

namespace {

// Candidates of the link go into a queue from the moment it is built; the forwarder sends them
// once it has the link id, so none gathered while the offer was being published is lost.
void forward_candidates(Room& room, VoiceLink& link, runtime::Receiver<std::string> link_id) {
    auto [tx, rx] = runtime::make_channel<webrtc::IceCandidateInit>();
    // An empty candidate is not queued, so the forwarder sees only real ones. The handler owns the
    // queue's only sender.
    link.pc->on_ice_candidate([tx = std::move(tx)](std::optional<webrtc::IceCandidateInit> candidate) {
        if (candidate) tx.send(std::move(*candidate));
    });
    runtime::spawn(room.ex, forward_link_ice(room.in.session_token, room.in.client, link.alive, std::move(link_id),
                                             std::move(rx)));
}

// The link now goes by `id`: its candidates are polled and forwarded under it.
void adopt_link_id(Room& room, VoiceLink& link, const std::string& id) {
    link.link_id = id;
    room.ice_poll_links.insert(id);
    // The slot is filled once, when the link is built, and emptied on first use. An empty slot
    // here therefore means the first forwarder already has its id.
    if (link.id_slot) {
        link.id_slot->send(id);
        link.id_slot.reset();
        return;
    }
    // A new id for a link that had one: a new queue and forwarder take over (the old queue ends
    // with the handler it replaces).
    auto [tx, rx] = runtime::make_channel<std::string>();
    // The id is queued before the forwarder starts, so this forwarder finds it waiting.
    tx.send(id);
    forward_candidates(room, link, std::move(rx));
}

// Links are keyed by member, so an id needs a scan; a link without an id matches nothing. The
// pointer stays good until that entry is erased, so a caller that awaits must look the link up
// again.
VoiceLink* link_by_id(Room& room, const std::string& id) {
    for (auto& [peer, link] : room.links)
        if (link.link_id == id) return &link;
    return nullptr;
}

// The caller must have checked `remote_set`. Text that does not parse is skipped, and a candidate
// the connection rejects is ignored.
void add_candidate(VoiceLink& link, const std::string& text) {
    if (auto candidate = read_candidate_text(text)) (void)link.pc->add_ice_candidate(*candidate);
}

// Whether the offerer is in this room: listed by the backend (asked again when the last listing
// did not have them).
runtime::Task<bool> offer_from_member(Room& room, const VoiceLinkSignal& s) {
    if (room.members.contains(s.offerer_id)) co_return true;
    auto listing = list_members(room);
    std::optional<std::set<std::string>> members = co_await std::move(listing);
    // A failed listing keeps the old set, so the offerer then counts as not a member.
    if (members) room.members = std::move(*members);
    co_return room.members.contains(s.offerer_id);
}

// Answers a member's offer, building the link first when there is none. Steps that fail return
// early with `remote_applied` still false, which is what lets a repeated offer through; once the
// answer is published, a repeat under the same id changes nothing.
runtime::Task<void> on_offer(Room& room, const VoiceLinkSignal& s) {
    if (s.link_id.empty() || s.offerer_id.empty() || s.offerer_id == room.in.own_user_id) co_return;
    // Only an offer for this channel reaches a link of this room.
    if (s.channel != room.in.channel_id) co_return;
    room.failed_links.erase(s.offerer_id);  // they are back: offers to them may go again
    auto it = room.links.find(s.offerer_id);
    if (it == room.links.end()) {
        // Only a member of this room may have our microphone, and only while there is room.
        auto checking = offer_from_member(room, s);
        const bool member = co_await std::move(checking);
        if (!member) co_return;
        // Checked after the membership call, so the count is current. With 11 links, an offer from
        // another member is dropped: the first reports RoomFull, later ones stay quiet while the
        // flag is set.
        if (room.links.size() >= max_voice_links) {
            if (!room.room_full_reported) {
                room.room_full_reported = true;
                auto full = post_room_event(room.events, api::VoiceRoomEvent::of(api::VoiceRoomEventKind::RoomFull));
                co_await std::move(full);
            }
            co_return;
        }
        // On this path the status explaining a failed build is not reported; the offer is just
        // dropped.
        auto built = build_voice_link(room, s.offerer_id);
        if (!built) co_return;
        room.tracks->add(built->pc);
        it = room.links.emplace(s.offerer_id, std::move(*built)).first;
    }
    VoiceLink& link = it->second;
    // Skipped when the id is unchanged, so a repeated offer does not replace the candidate queue
    // and its forwarder.
    if (link.link_id != s.link_id) adopt_link_id(room, link, s.link_id);
    if (link.remote_applied || s.sdp.empty()) co_return;

    // Any failure leaves the link as it is; a later offer tries again.
    auto offer = read_description_text(s.sdp);
    if (!offer || offer->type != "offer") co_return;
    // This copy keeps the connection alive across the awaits below and later tells whether the
    // member's link is still the same one.
    const auto pc = link.pc;
    auto applying = pc->set_remote_description(*offer);
    auto applied = co_await std::move(applying);
    if (!applied) co_return;
    // Set before the answer is made, because remote candidates can be added from here on even if
    // publishing fails.
    link.remote_set = true;
    auto answering = pc->create_answer();
    auto answer = co_await std::move(answering);
    if (!answer) co_return;
    auto setting = pc->set_local_description(*answer);
    auto set = co_await std::move(setting);
    if (!set) co_return;
    // The text sent is read back from the connection after the answer was set, not taken from
    // create_answer.
    auto local = pc->local_description();
    if (!local) co_return;
    api::BackendObject args;
    args["sessionToken"] = room.in.session_token;
    args["linkId"] = s.link_id;
    args["answerSdp"] = description_text(*local);
    auto publishing = backend_call(room.in.client, "voice:publishAnswer", std::move(args));
    client::Outcome outcome = co_await std::move(publishing);
    if (!outcome || outcome->kind != api::BackendReply::Kind::Value) co_return;
    // The link may have gone while the answer was on its way.
    if (auto again = room.links.find(s.offerer_id); again != room.links.end() && again->second.pc == pc)
        again->second.remote_applied = true;
}

// Completes a link this side offered. The answer is matched by link id, so one for a forgotten
// link is ignored, as is a second answer after the first was applied.
runtime::Task<void> on_answer(Room& room, const VoiceLinkSignal& s) {
    if (s.link_id.empty() || s.sdp.empty()) co_return;
    VoiceLink* link = link_by_id(room, s.link_id);
    if (!link || link->remote_applied) co_return;
    auto answer = read_description_text(s.sdp);
    if (!answer || answer->type != "answer") co_return;
    // Member and connection are copied because the entry may be gone after the await. Comparing
    // the connection below keeps a newer link to the same member from being marked by an old
    // answer.
    const std::string peer = link->peer;
    const auto pc = link->pc;
    auto applying = pc->set_remote_description(*answer);
    auto applied = co_await std::move(applying);
    if (!applied) co_return;
    if (auto it = room.links.find(peer); it != room.links.end() && it->second.pc == pc)
        it->second.remote_applied = it->second.remote_set = true;
}

void on_ice(Room& room, const VoiceLinkSignal& s) {
    if (s.link_id.empty() || s.candidate.empty()) return;
    VoiceLink* link = link_by_id(room, s.link_id);
    // Before the remote description a candidate cannot be added; the poll brings it later.
    if (!link || !link->remote_set) return;
    // The prefix keeps pushed candidate text apart from the row ids the poll stores in the same
    // set. Inserting comes after the `remote_set` check, so a candidate that came too early is not
    // marked as seen.
    if (!room.seen_candidates[s.link_id].insert("ws:" + s.candidate).second) return;
    add_candidate(*link, s.candidate);
}

void on_end(Room& room, const VoiceLinkSignal& s) {
    if (s.link_id.empty()) return;
    VoiceLink* link = link_by_id(room, s.link_id);
    if (!link) return;
    // Copied because erasing by `link->peer` would pass a reference into the entry being
    // destroyed.
    const std::string peer = link->peer;
    close_link(room, *link);
    room.links.erase(peer);  // the member is still listed: the next pass builds a fresh link
}

}  // namespace

// Handlers capture copies and shared pointers, never the link or the room, so the result can be
// moved into `links`. The caller must still add the connection to `room.tracks`, as on_offer does.
std::expected<VoiceLink, api::VoiceRoomEvent> build_voice_link(Room& room, const std::string& peer) {
    auto made = webrtc::PeerConnection::create(room.ex, room.config);
    if (!made) return std::unexpected(api::VoiceRoomEvent::status(Said::LinkNotStarted, std::move(made.error())));
    VoiceLink link{.peer = peer, .pc = *made};
    if (!link.pc->add_audio_track()) {
        // The link is in no list yet, so closing the connection is all the cleanup needed.
        link.pc->close();
        return std::unexpected(api::VoiceRoomEvent::status(Said::NoMicrophoneTrack));
    }
    link.pc->on_track([peer, gains = room.in.peer_gains,
                       speaker = room.speaker](std::shared_ptr<webrtc::RemoteTrack> track) {
        receive_link_audio_on_stream(peer, *track, gains, speaker);
    });
    link.pc->on_connection_state([ex = room.ex, events = room.events, watch = room.watch,
                                  connected = link.connected](webrtc::PeerConnectionState state) {
        using S = webrtc::PeerConnectionState;
        if (state == S::Connected) {
            // The exchange counts a link once however often a state repeats. Connected raises the
            // count from 0 to 1, Disconnected lowers it to 0, and a following Closed finds the
            // flag already false and leaves it at 0.
            if (!connected->exchange(true)) ++watch->connected;
            watch->shown = true;
            // The handler is no coroutine and cannot wait for space in the event channel, so the
            // report goes out as its own task.
            runtime::spawn(ex, post_room_event(events, api::VoiceRoomEvent::of(api::VoiceRoomEventKind::Connected)));
        } else if (state == S::Disconnected || state == S::Failed || state == S::Closed) {
            // The session reports the change at its next pass.
            if (connected->exchange(false)) --watch->connected;
        }
    });
    auto [id_tx, id_rx] = runtime::make_channel<std::string>();
    link.id_slot.emplace(std::move(id_tx));
    // The forwarder starts now and waits for the id that adopt_link_id puts in the slot.
    forward_candidates(room, link, std::move(id_rx));
    return link;
}

runtime::Task<std::expected<std::string, api::VoiceRoomEvent>> offer_on_link(Room& room, VoiceLink& link) {
    using E = api::VoiceRoomEvent;
    const auto pc = link.pc;
    auto offering = pc->create_offer();
    auto offer = co_await std::move(offering);
    if (!offer) co_return std::unexpected(E::status(Said::OfferNotMade, std::move(offer.error())));
    // Setting the local description starts candidate gathering, so candidates can appear before
    // the backend has named the link; they wait in the queue.
    auto setting = pc->set_local_description(*offer);
    auto set = co_await std::move(setting);
    if (!set) co_return std::unexpected(E::status(Said::OfferNotSet));
    auto local = pc->local_description();
    if (!local) co_return std::unexpected(E::status(Said::NoLocalOffer));
    api::BackendObject args;
    args["sessionToken"] = room.in.session_token;
    args["conversationId"] = room.in.channel_id;
    args["peerId"] = link.peer;
    args["offerSdp"] = description_text(*local);
    auto publishing = backend_call(room.in.client, "voice:publishOffer", std::move(args));
    client::Outcome outcome = co_await std::move(publishing);
    const std::string* id = outcome && outcome->kind == api::BackendReply::Kind::Value ? outcome->value.as_string() : nullptr;
    // A reply of any kind but a value marks the member as refused. When no reply came at all the
    // member is not marked.
    if (outcome && outcome->kind != api::BackendReply::Kind::Value) room.refused.insert(link.peer);
    // The backend's refusal says why in its words; a reply that did not come, or named no link,
    // says only that (the transport's words are no line for the user).
    const bool refused = outcome && outcome->kind == api::BackendReply::Kind::ErrorMessage && outcome->refused_status != 0;
    if (refused) co_return std::unexpected(E::status(Said::OfferRefused, outcome->message));
    if (!id || id->empty()) co_return std::unexpected(E::status(Said::OfferNotPublished));
    const std::string link_id = *id;
    adopt_link_id(room, link, link_id);
    co_return link_id;
}

// An empty set means nobody else is there, while no value means the listing failed; callers must
// not treat the two alike. Rows for "a", "a", the own user and one without a userId give just
// {"a"}.
runtime::Task<std::optional<std::set<std::string>>> list_members(Room& room) {
    api::BackendObject args;
    args["sessionToken"] = room.in.session_token;
    args["conversationId"] = room.in.channel_id;
    auto listing = backend_call(room.in.client, "voice:listInChannel", std::move(args));
    client::Outcome outcome = co_await std::move(listing);
    const api::BackendArray* rows =
        outcome && outcome->kind == api::BackendReply::Kind::Value ? outcome->value.as_array() : nullptr;
    if (!rows) co_return std::nullopt;
    std::set<std::string> others;
    for (const api::BackendValue& row : *rows) {
        const api::BackendObject* o = row.as_object();
        if (!o) continue;
        const auto user = o->find("userId");
        const std::string* id = user == o->end() ? nullptr : user->second.as_string();
        if (id && !id->empty() && *id != room.in.own_user_id) others.insert(*id);
    }
    co_return others;
}

// Waits for the handler to finish before returning. The signal is held by reference, so it must
// outlive the task.
runtime::Task<void> on_link_signal(Room& room, const VoiceLinkSignal& signal) {
    switch (signal.kind) {
        case VoiceLinkSignalKind::Offer: {
            auto handling = on_offer(room, signal);
            co_await std::move(handling);
            break;
        }
        case VoiceLinkSignalKind::Answer: {
            auto handling = on_answer(room, signal);
            co_await std::move(handling);
            break;
        }
        case VoiceLinkSignalKind::Ice: on_ice(room, signal); break;
        case VoiceLinkSignalKind::End: on_end(room, signal); break;
    }
}

runtime::Task<void> poll_link_candidates(Room& room, std::string link_id) {
    api::BackendObject args;
    args["sessionToken"] = room.in.session_token;
    args["linkId"] = link_id;
    auto listing = backend_call(room.in.client, "voice:listLinkIce", std::move(args));
    client::Outcome outcome = co_await std::move(listing);
    const api::BackendArray* rows =
        outcome && outcome->kind == api::BackendReply::Kind::Value ? outcome->value.as_array() : nullptr;
    if (!rows) co_return;
    // Looked up only after the reply, since the link may have ended or changed its id during the
    // call.
    VoiceLink* link = link_by_id(room, link_id);
    // Before the remote description a candidate cannot be added: the rows wait for a later pass.
    if (!link || !link->remote_set) co_return;
    auto& seen = room.seen_candidates[link_id];
    for (const api::BackendValue& row : *rows) {
        const api::BackendObject* o = row.as_object();
        if (!o) continue;
        const auto id = o->find("id");
        const std::string* id_text = id == o->end() ? nullptr : id->second.as_string();
        // A row is marked as seen before its candidate is read, so one with missing or unreadable
        // text is not tried again. Rows without an id are skipped.
        if (!id_text || !seen.insert(*id_text).second) continue;
        const auto candidate = o->find("candidate");
        if (const std::string* text = candidate == o->end() ? nullptr : candidate->second.as_string())
            add_candidate(*link, *text);
    }
}

runtime::Task<void> end_departed_link(Room& room, std::string peer) {
    const auto it = room.links.find(peer);
    if (it == room.links.end()) co_return;
    // Taken out of the map before the call, so no lookup finds the link while the backend is being
    // told. The connection is closed afterwards whatever the reply; close_link repeating the first
    // steps does no harm.
    VoiceLink link = std::move(it->second);
    room.links.erase(it);
    link.alive->store(false);
    if (link.link_id) {
        room.ice_poll_links.erase(*link.link_id);
        api::BackendObject args;
        args["sessionToken"] = room.in.session_token;
        args["linkId"] = *link.link_id;
        auto ending = backend_call(room.in.client, "voice:endLink", std::move(args));
        (void)co_await std::move(ending);
    }
    close_link(room, link);
    // close_link does not touch the speaker, so the member is removed from it here.
    speaker_remove_peer(*room.speaker, peer);
}

// Only names the members; closing is left to the caller. Before the first connection the wait runs
// from `built`, afterwards from the last pass that saw the count move. With the default 10 s, a
// count last seen moving at 4 s and unchanged at 14 s reports the member.
std::vector<std::string> silent_members(Room& room, runtime::Clock::time_point now) {
    std::vector<std::string> silent;
    for (auto& [peer, link] : room.links) {
        if (!link.arrivals) {
            if (!link.connected->load()) {
                if (now - link.built >= room.in.timings.silence_timeout) silent.push_back(peer);
                continue;
            }
            // Counting starts at the first pass that finds the link up, and that pass counts as
            // hearing from the member. From then on only the count matters, even if the connection
            // drops.
            link.arrivals = link.pc->count_arrivals();
            link.arrivals_seen = link.arrivals->load();
            link.heard = now;
            continue;
        }
        if (const std::uint64_t count = link.arrivals->load(); count != link.arrivals_seen) {
            link.arrivals_seen = count;
            link.heard = now;
        } else if (now - link.heard >= room.in.timings.silence_timeout) {
            silent.push_back(peer);
        }
    }
    return silent;
}

// Clearing `alive` first tells the forwarder that the link is over.
void close_link(Room& room, VoiceLink& link) {
    link.alive->store(false);
    if (link.link_id) room.ice_poll_links.erase(*link.link_id);
    link.pc->close();
    room.tracks->remove(link.pc.get());
    // Closing may already have run the state handler; whichever comes first lowers the count, and
    // the other finds the flag false.
    if (link.connected->exchange(false)) --room.watch->connected;
    // Drops the sender, so a forwarder still waiting for an id has none coming.
    link.id_slot.reset();
}

}  // namespace quorvane::media
