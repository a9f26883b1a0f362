/*
 * Carries voice packets and connection candidates between one user and the links of a room.
 * Outgoing microphone packets fan out to the connections in a TrackList, incoming ones are decoded
 * into the speaker buffer under the member's name, and local candidates go to the backend once the
 * link has an id. The track list and the gains are each read under their own lock, since other
 * threads may change them meanwhile.
 */
#include "media/room/room_media_tasks.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "media/audio/adpcm.hpp"
#include "media/call/call_media_tasks.hpp"
#include "media/session_support.hpp"
#include "records/voice_controls.hpp"

namespace quorvane::media {

void TrackList::add(std::shared_ptr<webrtc::PeerConnection> pc) {
    std::lock_guard lock(mutex_);
    tracks_.push_back(std::move(pc));
}

// The pointer is only compared, never followed; one that is not listed changes nothing.
void TrackList::remove(const webrtc::PeerConnection* pc) {
    std::lock_guard lock(mutex_);
    std::erase_if(tracks_, [pc](const auto& t) { return t.get() == pc; });
}

// The copied pointers keep their connections alive, so a packet already being fanned out may still
// reach a connection that was just removed.
std::vector<std::shared_ptr<webrtc::PeerConnection>> TrackList::copy() const {
    std::lock_guard lock(mutex_);
    return tracks_;
}

std::shared_ptr<RtpSender> room_audio_sender(std::shared_ptr<const TrackList> tracks) {
    return std::make_shared<RtpSender>([tracks = std::move(tracks)](std::vector<std::uint8_t> rtp) {
        // Written outside the list's lock, so a slow write does not hold up `add` or `remove`.
        for (const auto& pc : tracks->copy()) pc->write_rtp(rtp);
    });
}

// No entry is distinct from a stored gain of 0. The value is copied out before the lock is
// released.
std::optional<float> link_peer_gain(const api::VoiceGains* gains, std::string_view peer) {
    if (!gains) return std::nullopt;
    std::lock_guard lock(gains->mutex);
    const auto it = gains->gains.find(std::string(peer));
    if (it == gains->gains.end()) return std::nullopt;
    return it->second;
}

void receive_link_audio_on_stream(std::string peer, webrtc::RemoteTrack& track, std::shared_ptr<api::VoiceGains> gains,
                                  std::shared_ptr<SpeakerBuffer> buffer) {
    // The stream's thread alone touches the state, one packet at a time. Each member has a
    // queue of its own in the speaker, at that member's depth.
    track.take_on_stream([state = std::make_shared<ReceiveState>(), peer = std::move(peer), gains = std::move(gains),
                          buffer = std::move(buffer)](std::span<const std::uint8_t> packet) {
        // The gain is looked up again for every packet, so a changed setting applies from the next
        // one.
        receive_voice_packet(*state, packet, *buffer, peer, link_peer_gain(gains.get(), peer), 0.0f,
                             std::chrono::steady_clock::now());
    });
}

runtime::Task<void> forward_link_ice(std::string token, client::ApiHandle client,
                                     std::shared_ptr<const std::atomic<bool>> alive,
                                     runtime::Receiver<std::string> link_id,
                                     runtime::Receiver<webrtc::IceCandidateInit> candidates) {
    // Candidates found before the id is known wait in their queue, as the backend call needs the
    // id.
    auto first = link_id.recv();
    std::optional<std::string> id = co_await std::move(first);
    if (!id) co_return;
    for (;;) {
        auto next = candidates.recv();
        std::optional<webrtc::IceCandidateInit> candidate = co_await std::move(next);
        // Checked after the wait, so a candidate that arrives once the link is dead is not sent.
        if (!candidate || !alive->load()) co_return;
        api::BackendObject args;
        args["sessionToken"] = token;
        args["linkId"] = *id;
        args["candidate"] = candidate_text(*candidate);
        auto sent = backend_call(client, "voice:addLinkIce", std::move(args));
        (void)co_await std::move(sent);
    }
}

}  // namespace quorvane::media
