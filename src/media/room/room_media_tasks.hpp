#pragma once
// The small parts around the links of a voice session: the microphone written to every link,
// one member's track into that member's speaker queue, and the trickling of a link's local
// candidates to the backend. None touches the session's own state.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/audio/speaker_buffer.hpp"
#include "media/call/call_media_tasks.hpp"
#include "media/webrtc/peer_connection.hpp"
#include "net/client/api_handle.hpp"
#include "records/voice_controls.hpp"
#include "runtime/channel.hpp"

namespace quorvane::media {

//! `track_list`: the connections whose audio track gets every microphone packet. Its lock is
//! held for one insertion, removal or copy.
class TrackList {
public:
    void add(std::shared_ptr<webrtc::PeerConnection> pc);
    void remove(const webrtc::PeerConnection* pc);
    std::vector<std::shared_ptr<webrtc::PeerConnection>> copy() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<webrtc::PeerConnection>> tracks_;
};

//! The microphone's sender onto every link's track, in list order, on the microphone's own
//! thread (`keep_rtp_alive` beside it sends the keepalives). The list is copied per packet, so
//! links come and go meanwhile.
std::shared_ptr<RtpSender> room_audio_sender(std::shared_ptr<const TrackList> tracks);

//! The gain the listener set for `peer`; none without one.
std::optional<float> link_peer_gain(const api::VoiceGains* gains, std::string_view peer);

//! Decodes every packet of `peer`'s track into that peer's own queue of the speaker buffer,
//! with the peer's gain and the depth its arrival jitter allows, on the stream's own thread as
//! each packet arrives (a hop through the runtime would wake one more thread per packet).
void receive_link_audio_on_stream(std::string peer, webrtc::RemoteTrack& track, std::shared_ptr<api::VoiceGains> gains,
                                  std::shared_ptr<SpeakerBuffer> buffer);

//! Waits for the link id (none: the link went before it had one), then sends each local
//! candidate with `voice:addLinkIce`, one at a time, ignoring the replies, until the queue ends
//! or the link is no longer alive.
runtime::Task<void> forward_link_ice(std::string token, client::ApiHandle client,
                                     std::shared_ptr<const std::atomic<bool>> alive,
                                     runtime::Receiver<std::string> link_id,
                                     runtime::Receiver<webrtc::IceCandidateInit> candidates);

}  // namespace quorvane::media
