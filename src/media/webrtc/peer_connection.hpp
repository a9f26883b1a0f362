#pragma once
// A WebRTC peer connection with one audio track and data channels, over GStreamer's webrtcbin.
// GStreamer stays inside its files (peer_connection_impl.hpp). Everything webrtcbin reports on its own threads
// (candidates, states, remote tracks, data channels, messages, promise replies) is handed to the
// runtime and returns at once: handlers run on the executor the connection was made with, and
// the operations are coroutines that wait for webrtcbin's answer there; a remote track's packets
// may instead be taken on the stream's thread. The owner closes the connection; a callback never
// does.
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/webrtc/webrtc_types.hpp"
#include "runtime/asio.hpp"
#include "runtime/channel.hpp"

namespace quorvane::webrtc {

//! The RTP packets of one remote track, as they come out of the jitter buffer.
class RemoteTrack {
public:
    using Consumer = std::function<void(std::span<const std::uint8_t> packet)>;
    //! Where the stream's thread hands packets once a consumer takes them there.
    struct Tap {
        std::mutex mutex;
        Consumer consumer;
    };
    RemoteTrack(runtime::Receiver<std::vector<std::uint8_t>> packets, std::shared_ptr<Tap> tap)
        : packets_(std::move(packets)), tap_(std::move(tap)) {}
    //! The next whole RTP packet; none once the track has ended (the connection closed).
    runtime::Task<std::optional<std::vector<std::uint8_t>>> read_rtp() { return packets_.recv(); }
    //! From now on each packet goes to `consumer` on the stream's own thread as it comes out
    //! of the jitter buffer (those queued so far first, in order), in place of `read_rtp`: no
    //! thread of the runtime is woken per packet. `consumer` must not block.
    void take_on_stream(Consumer consumer);

private:
    runtime::Receiver<std::vector<std::uint8_t>> packets_;
    std::shared_ptr<Tap> tap_;
};

//! What a data channel keeps of messages not yet read, counted as their bytes and
//! `message_overhead_bytes` each. A message beyond it is dropped, not kept: a peer that sends
//! faster than the channel is read cannot make this side hold more. Messages of at most
//! `small_message_bytes` (the share's control messages) have `small_message_reserve` more, so an
//! end of a share still passes a channel full of frames.
inline constexpr std::size_t inbox_limit_bytes = 8 * 1024 * 1024;
inline constexpr std::size_t message_overhead_bytes = 64;
inline constexpr std::size_t small_message_bytes = 64;
inline constexpr std::size_t small_message_reserve = 64 * 1024;

//! One data channel, ours or the peer's. Its messages queue until someone reads them, up to
//! `inbox_limit_bytes`.
class DataChannel {
public:
    struct Impl;
    explicit DataChannel(std::shared_ptr<Impl> impl);
    ~DataChannel();

    std::string label() const;
    bool is_open() const;
    //! True once the channel is open; false when it did not open within `limit` or closed.
    runtime::Task<bool> wait_open(std::chrono::milliseconds limit);
    //! Sends one binary message; an error text when the channel is not open or refuses it.
    std::expected<void, std::string> send(std::vector<std::uint8_t> bytes);
    //! The bytes sent and not yet handed to the network (webrtcbin's "buffered-amount"): what
    //! a slow link keeps waiting.
    std::uint64_t buffered_amount() const;
    //! The next message in arrival order; none once the channel has closed.
    runtime::Task<std::optional<ChannelMessage>> recv();

private:
    std::shared_ptr<Impl> impl_;
};

class PeerConnection {
public:
    struct Impl;
    //! Called on the executor. A candidate of none marks the end of gathering.
    using CandidateHandler = std::function<void(std::optional<IceCandidateInit>)>;
    using IceStateHandler = std::function<void(IceConnectionState)>;
    using StateHandler = std::function<void(PeerConnectionState)>;
    using TrackHandler = std::function<void(std::shared_ptr<RemoteTrack>)>;
    using DataChannelHandler = std::function<void(std::shared_ptr<DataChannel>)>;

    //! Builds the pipeline with the ICE servers of `config` and starts it. The error text is
    //! webrtcbin's or the element that could not be made.
    static std::expected<std::shared_ptr<PeerConnection>, std::string> create(runtime::Executor executor,
                                                                              PeerConfig config);
    explicit PeerConnection(std::unique_ptr<Impl> impl);
    ~PeerConnection();
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    //! Adds the send-and-receive audio transceiver fed by `write_rtp`. Before an offer, and for
    //! an answerer before the remote offer is applied, or the audio goes one way only.
    std::expected<void, std::string> add_audio_track();
    //! Writes one whole RTP packet to the audio track: the payload type becomes the negotiated
    //! one and the SSRC the track's own. False (dropped) before the codec is negotiated, when the
    //! remote side did not accept it, while the connection is not up, or without a track. The
    //! packet goes through webrtcbin's send path on the caller's thread; calls from several
    //! threads take turns.
    bool write_rtp(std::vector<std::uint8_t> packet);

    //! Creates a data channel (ordered, reliable) to be negotiated in the next offer.
    std::expected<std::shared_ptr<DataChannel>, std::string> create_data_channel(const std::string& label);

    runtime::Task<std::expected<SessionDescription, std::string>> create_offer();
    runtime::Task<std::expected<SessionDescription, std::string>> create_answer();
    runtime::Task<std::expected<void, std::string>> set_local_description(SessionDescription description);
    runtime::Task<std::expected<void, std::string>> set_remote_description(SessionDescription description);
    //! The local description in force (with the candidates gathered so far); none before one is set.
    std::optional<SessionDescription> local_description() const;
    //! Adds a remote candidate; an error for a text that is no candidate or before a remote
    //! description. An empty candidate (the peer's end of candidates) is accepted and ignored.
    std::expected<void, std::string> add_ice_candidate(const IceCandidateInit& candidate);
    //! The first remote-inbound-rtp entry of the statistics; none when the report has none.
    runtime::Task<std::optional<RemoteInboundStats>> remote_inbound_stats();
    //! Counts, from the first call on, every packet the transport brings from the peer (audio,
    //! RTCP and data channel alike): a peer that is there but silent still sends its reports,
    //! one that vanished sends nothing, while the connection's state stays connected. Call it
    //! once the connection is up, when its transport exists; later calls give the same count.
    std::shared_ptr<const std::atomic<std::uint64_t>> count_arrivals();

    //! Stops the pipeline. Handlers are not called after it returns; later operations fail.
    void close();

    void on_ice_candidate(CandidateHandler handler);
    void on_ice_connection_state(IceStateHandler handler);
    void on_connection_state(StateHandler handler);
    void on_track(TrackHandler handler);
    void on_data_channel(DataChannelHandler handler);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::webrtc
