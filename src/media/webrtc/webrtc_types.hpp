#pragma once
// The values a peer connection takes and reports, in the W3C shapes the signalling uses. No
// GStreamer here: the session and its tests see only these.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/call_media.hpp"

namespace quorvane::webrtc {

struct IceServer {
    std::vector<std::string> urls;
    std::string username;
    std::string credential;
    bool operator==(const IceServer&) const = default;
};

// The same values a failed call reports to the state.
using IceConnectionState = api::IceState;
enum class PeerConnectionState : std::uint8_t { Unspecified, New, Connecting, Connected, Disconnected, Failed, Closed };

//! "new", "checking", … as the W3C writes them; "Unspecified" for the state before any report.
std::string_view ice_state_name(IceConnectionState state);

//! RTCSessionDescriptionInit: `type` is "offer" or "answer".
struct SessionDescription {
    std::string type;
    std::string sdp;
    bool operator==(const SessionDescription&) const = default;
};

//! RTCIceCandidateInit.
struct IceCandidateInit {
    std::string candidate;  // "candidate:…", without "a="
    std::optional<std::string> sdp_mid;
    std::optional<std::uint16_t> sdp_mline_index;
    std::optional<std::string> username_fragment;
    bool operator==(const IceCandidateInit&) const = default;
};

//! The one RTP codec of an audio track.
struct RtpCodec {
    std::string encoding_name = "X-VENDREL-ADPCM";  // upper case: webrtcbin compares caps so
    std::uint32_t clock_rate = 24000;
    std::uint16_t channels = 1;
    std::uint8_t payload_type = 111;
};

//! What the peer reported of our stream (remote-inbound-rtp).
struct RemoteInboundStats {
    std::optional<double> round_trip_time;  // seconds
    double fraction_lost = 0.0;
};

//! One message of a data channel.
struct ChannelMessage {
    std::vector<std::uint8_t> bytes;
    bool binary = true;  // false: it came as a string
};

struct PeerConfig {
    std::vector<IceServer> ice_servers;
    RtpCodec codec{};
    //! What the receiving jitter buffer holds back; the speaker's own buffer does the rest.
    std::chrono::milliseconds latency{20};
};

}  // namespace quorvane::webrtc
