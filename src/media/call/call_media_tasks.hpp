#pragma once
// The small tasks around a call's peer connection: the microphone sender, the receive loop with
// the speaker buffer's jitter-based depth and the peer's gain, the trickling of local candidates
// to the backend, the connection watch and the statistics poll; and the ICE server list, the
// JSON texts of descriptions and candidates, and how events are posted. None touches the state.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/audio/speaker_buffer.hpp"
#include "media/call/call_stats.hpp"
#include "media/call/call_session.hpp"
#include "media/webrtc/peer_connection.hpp"
#include "net/client/client.hpp"
#include "records/voice_controls.hpp"
#include "runtime/channel.hpp"
#include "runtime/timer.hpp"

namespace quorvane::media {

// --- events

//! Waits for room, then queues the event; a channel without a receiver drops it silently.
runtime::Task<void> post_call_event(CallEventSender events, api::CallEvent event);
runtime::Task<void> post_call_failure(CallEventSender events, api::call_event::Failed failure);

//! Why the backend took no call, as the session reports it: a backend out of reach is
//! `Unreachable` (the transport's words only for the log); a failure or an error reply that says
//! why is `Refused` with the refusal's status and the backend's message (or, with status 0, the
//! client's own words); anything else is `otherwise`.
api::call_event::Failed backend_failure(const client::Outcome& outcome, api::call_event::Failed::Kind otherwise);

// --- ICE servers

//! Ten public STUN servers: five of one provider on 19302, one on 443, four on 3478.
inline constexpr std::array<std::string_view, 10> public_stun_urls{
    "stun:stun.l.google.com:19302",  "stun:stun1.l.google.com:19302", "stun:stun2.l.google.com:19302",
    "stun:stun3.l.google.com:19302", "stun:stun4.l.google.com:19302", "stun:stun.nextcloud.com:443",
    "stun:stun.sipgate.net:3478",    "stun:stun.voipbuster.com:3478", "stun:stun.ekiga.net:3478",
    "stun:stun.ideasip.com:3478"};

//! The TURN server of `TURN_URL`, `TURN_USERNAME` and `TURN_CREDENTIAL` when all three are set
//! and non-empty. Nothing is built in: without the environment there is no TURN server.
std::optional<webrtc::IceServer> turn_server_from_env();

//! The STUN entry, then the TURN entry when there is one. `QUORVANE_ICE_SERVERS`, when set,
//! replaces the STUN list with its URLs (separated by spaces or commas; empty: none).
std::vector<webrtc::IceServer> call_ice_servers();

// --- signalling texts

//! {"type", "sdp"} as compact JSON.
std::string description_text(const webrtc::SessionDescription& description);
//! None unless the text is an object with a text "type" of offer or answer and a text "sdp".
std::optional<webrtc::SessionDescription> read_description_text(std::string_view text);
//! {"candidate", "sdpMid", "sdpMLineIndex", "usernameFragment"} as compact JSON, absent values null.
std::string candidate_text(const webrtc::IceCandidateInit& candidate);
//! None unless the text is an object with a text "candidate".
std::optional<webrtc::IceCandidateInit> read_candidate_text(std::string_view text);

//! The peer's candidates a call has taken, by key: a polled row's `id`, or "ws:" and the text of
//! one that came in a realtime frame. A key is taken once, whether or not its text reads, so a
//! candidate that came both ways is applied twice and a bad row is never tried again.
struct AppliedCandidates {
    std::set<std::string> keys;
    //! The candidate to apply: none when `key` was taken before, or `text` is absent or no candidate.
    std::optional<webrtc::IceCandidateInit> take(std::string key, const std::string* text);
    static std::string realtime_key(const std::string& text) { return "ws:" + text; }
};

// --- the microphone sender

//! The RTP header fields of the packets a sender writes: sequence from 0, timestamp from 0 in
//! steps of 480, the marker on the first packet only.
struct RtpSendState {
    std::uint16_t sequence = 0;
    std::uint32_t timestamp = 0;
    bool marker = true;
};
//! One RTP packet (version 2, payload type 0 and SSRC 0 for the track to fill in) around
//! `payload`; advances the state.
std::vector<std::uint8_t> next_rtp_packet(RtpSendState& state, std::span<const std::uint8_t> payload);
//! The payload of an RTP packet (after CSRCs and any extension, without padding); none for a
//! packet too short for what its header claims.
std::optional<std::span<const std::uint8_t>> rtp_payload(std::span<const std::uint8_t> packet);

//! While the microphone sends nothing (muted, or its gate closed), one RTP packet without a
//! payload goes out this often: the peer keeps hearing that this side is there, which its
//! silence watch needs, and its receive loop drops the packet.
inline constexpr std::chrono::milliseconds rtp_keepalive_period{2'000};

//! Takes one RTP packet to send.
using RtpWrite = std::function<void(std::vector<std::uint8_t>)>;

//! Writes each encoded packet as one RTP packet through `write` as it comes, and a keepalive
//! without payload whenever `idle` has passed without one, until the packet channel ends. The
//! keepalive's clock runs beside the packets rather than as a timer raced against each one,
//! which cost a timer and a cancelled wait every 20 ms.
runtime::Task<void> send_rtp(runtime::Receiver<std::vector<std::uint8_t>> packets, RtpWrite write,
                             std::chrono::milliseconds idle);

//! A call's voice on its way out, written on the microphone's own thread: each packet is stamped
//! and handed to the connection at once, with no hop through the runtime (one wake-up less per
//! packet), and `keep_rtp_alive` sends one without payload whenever `idle` passed without one.
class RtpSender {
public:
    explicit RtpSender(RtpWrite write) : write_(std::move(write)) {}
    //! From any thread; packets go out in the order of the calls.
    void send(std::span<const std::uint8_t> payload);
    //! When the last packet went out.
    runtime::Clock::time_point last_sent() const;

private:
    mutable std::mutex mutex_;
    RtpSendState state_;
    runtime::Clock::time_point last_sent_ = runtime::Clock::now();
    RtpWrite write_;
};

//! The keepalive beside an `RtpSender`: wakes once per `idle` and sends only when nothing went
//! out for that long. Runs until it is aborted.
runtime::Task<void> keep_rtp_alive(std::shared_ptr<RtpSender> sender, std::chrono::milliseconds idle);

//! An `RtpSender` onto the connection's audio track; it holds the connection weakly, so a
//! microphone thread that outlives the call writes nothing. Write errors are ignored.
std::shared_ptr<RtpSender> call_audio_sender(const std::shared_ptr<webrtc::PeerConnection>& pc);

//! Writes each encoded packet as one RTP packet on the connection's audio track until the
//! packet channel ends, and keepalives between while it brings none. Write errors are ignored.
runtime::Task<void> send_call_audio(std::shared_ptr<webrtc::PeerConnection> pc,
                                    runtime::Receiver<std::vector<std::uint8_t>> packets);

// --- the receive loop

//! The fields of an RTP header a receiver orders packets by; none for a packet too short.
struct RtpHeader {
    std::uint16_t sequence = 0;
    std::uint32_t timestamp = 0;
};
std::optional<RtpHeader> rtp_header(std::span<const std::uint8_t> packet);

//! The arrival-time jitter of one receive loop (RFC 3550's interarrival jitter, in ms): how
//! much the packets' transit times vary, a lost packet counting for nothing.
struct ArrivalJitter {
    std::optional<float> last_transit_ms;
    float jitter_ms = 0.0f;
    //! Records the packet of RTP `timestamp` (24 kHz) arriving at `now`; the first only records.
    void arrive(std::chrono::steady_clock::time_point now, std::uint32_t timestamp);
};

//! The order of a stream's sequence numbers.
struct PacketSequence {
    std::optional<std::uint16_t> last;
    //! How many packets went missing just before `sequence` (at most 3; a longer gap is a new
    //! start and counts none); none for a packet that comes after a later one or twice, which
    //! the speaker no longer needs.
    std::optional<std::uint32_t> admit(std::uint16_t sequence);
};

//! Samples the queue fills to before it plays: one packet, one read of the speaker
//! (`device_read`, 24 kHz samples) and a jitter margin of 4 × jitter, at least 5 ms, together
//! at most 500 ms; then 24 × max(delay, 0) for a lossy or slow network.
std::size_t call_buffer_target(float jitter_ms, float network_delay_ms, std::size_t device_read);

//! The peer gain applied with the soft clip above 0.82; a gain of exactly 1 leaves the samples alone.
void apply_peer_gain(std::span<std::int16_t> samples, float gain);

//! The gain of the one-to-one peer (entry "*"); none without one.
std::optional<float> call_peer_gain(const api::VoiceGains* gains);

//! What one receive loop keeps from packet to packet.
struct ReceiveState {
    ArrivalJitter jitter;
    PacketSequence sequence;
};

//! Decodes one RTP packet of `peer` into its speaker queue with `gain` and the depth the arrivals
//! call for; foreign, stale and repeated packets are dropped.
void receive_voice_packet(ReceiveState& state, std::span<const std::uint8_t> packet, SpeakerBuffer& buffer,
                          std::string_view peer, std::optional<float> gain, float network_delay_ms,
                          std::chrono::steady_clock::time_point now);

//! Decodes every packet of the peer's track into the speaker buffer, with the peer's gain and the
//! depth the arrival jitter and the network delay allow, until the track ends.
runtime::Task<void> receive_call_audio(std::shared_ptr<webrtc::RemoteTrack> track, std::shared_ptr<SpeakerBuffer> buffer,
                                       std::shared_ptr<api::VoiceGains> gains,
                                       std::shared_ptr<const std::atomic<float>> network_delay_ms);
//! The same on the stream's own thread, as each packet comes (`RemoteTrack::take_on_stream`):
//! the call's voice wakes no thread of the runtime.
void receive_call_audio_on_stream(webrtc::RemoteTrack& track, std::shared_ptr<SpeakerBuffer> buffer,
                                  std::shared_ptr<api::VoiceGains> gains,
                                  std::shared_ptr<const std::atomic<float>> network_delay_ms);

// --- candidates, connection watch, statistics

//! Waits for the call id (none: the sender went away, and the task ends), then sends each local
//! candidate with `calls:addIceCandidate`, one at a time, ignoring the replies.
runtime::Task<void> forward_call_ice(std::string token, runtime::Receiver<webrtc::IceCandidateInit> candidates,
                                     client::ApiHandle client, runtime::Receiver<std::string> call_id);

//! The shared values the connection-state handlers write and the watch reads.
struct CallConnection {
    std::atomic<bool> connected{false};
    std::atomic<bool> answered{false};  // the callee took the call (on the callee's side: its answer went through)
    std::atomic<bool> over{false};  // the session has ended: the watch has nothing left to fail
    std::atomic<std::uint32_t> local_candidates{0};
    std::atomic<std::uint32_t> remote_candidates{0};
    mutable std::mutex ice_mutex;
    webrtc::IceConnectionState ice_state = webrtc::IceConnectionState::Unspecified;

    void set_ice_state(webrtc::IceConnectionState s);
    webrtc::IceConnectionState ice() const;
};

//! The event a peer-connection state gives, if any (connected also sets the flag).
std::optional<api::CallEvent> on_call_connection_state(CallConnection& connection, webrtc::PeerConnectionState state);

//! After `timeout`, fails a call that has not connected: no answer while the callee has not
//! taken it, else timed out with the ICE state and candidate counts (the log has them in both cases).
runtime::Task<void> watch_call_connection(std::shared_ptr<CallConnection> connection, CallEventSender events,
                                          std::chrono::milliseconds timeout);

//! The failure of a call that heard nothing for `silence`, in whole seconds.
api::call_event::Failed lost_contact(std::chrono::milliseconds silence);

//! Once the call is connected, fails it when nothing at all has come from the peer for `silence`.
runtime::Task<void> watch_call_silence(std::weak_ptr<webrtc::PeerConnection> pc,
                                       std::shared_ptr<CallConnection> connection, CallEventSender events,
                                       std::chrono::milliseconds silence);

}  // namespace quorvane::media
