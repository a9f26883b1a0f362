#pragma once
// What a one-to-one call session and the reducer say to each other: the role the reducer starts
// a session with, the session's events (the index of a `CallEvent` is its kind byte) and the
// reducer's in-call commands. Plain values: no runtime, no media library.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "records/device_failure.hpp"

namespace quorvane::api {

//! Screen-share statistics of about one second of frames, on either side of a share.
struct CallStats {
    bool system_audio = false;  // sharing side: the system-audio switch; viewing side: false
    float fps = 0.0f;
    float kbps = 0.0f;
    std::uint32_t frame_bytes = 0;  // the JPEG frame that closed the window, without chunk headers
    bool operator==(const CallStats&) const = default;
};

//! The ICE connection's state, as a call that did not connect saw it last.
enum class IceState : std::uint8_t { Unspecified, New, Checking, Connected, Completed, Disconnected, Failed, Closed };
//! The state's name as the W3C writes it; "Unspecified" for a state never reported.
constexpr std::string_view ice_state_name(IceState state) {
    constexpr std::array<std::string_view, 8> names{"Unspecified", "new",          "checking", "connected",
                                                    "completed",   "disconnected", "failed",   "closed"};
    static_assert(names.size() == static_cast<std::size_t>(IceState::Closed) + 1);
    return names[static_cast<std::size_t>(state)];
}

namespace call_event {
//! `calls:startCall` gave the call id (caller only): the caller's hang-up and cancel name it.
struct Placed {
    std::string call_id;
    bool operator==(const Placed&) const = default;
};
//! Set-up is complete; signalling starts.
struct Connecting { bool operator==(const Connecting&) const = default; };
struct Connected { bool operator==(const Connected&) const = default; };
//! The peer ended or declined, or the connection went down or closed.
struct Ended {
    //! The peer declined: news the user is told. Any other end adds no word.
    bool declined = false;
    //! The peer said over the call's own connection that it left: its end is known here without
    //! the backend.
    bool peer_left = false;
    bool operator==(const Ended&) const = default;
};
//! Why the session could not go on: a kind with what it measured; the state says it in words.
struct Failed {
    enum class Kind : std::uint8_t {
        Refused,         // the backend's answer: `status` its HTTP status and `text` its message, or
                         // status 0 and `text` the client's own words (a reply it could not use)
        NoAnswer,        // nobody took the call (the transport's detail went to the log)
        Unreachable,     // the backend could not be reached; `text` the transport's words, for the log
        ConnectionLost,  // the peer connection failed
        TimedOut,        // taken, but not connected in time: `ice` and the candidate counts
        Silent,          // nothing at all came from the peer for `seconds`
        DevicesMissing,  // before anything started: `missing`
        Device,          // `device` did not open
        NoMedia,         // the media library could not make a connection; `text` what it lacks
        CannotStart,     // the caller's side of the connection could not be made (the library's words went to the log)
        CannotJoin,      // the callee's side of the connection could not be made (as CannotStart)
        NoTarget,        // the caller's role names no conversation or callee
        NoCall,          // the callee's role names no call
        NoOffer,         // the callee's role holds no offer
        BadOffer,        // the caller's offer does not read
        NoMicTrack,      // the microphone's track could not be added
    };
    Kind kind = Kind::Refused;
    std::string text{};
    unsigned status = 0;  // Refused only
    IceState ice = IceState::Unspecified;
    std::uint32_t local_candidates = 0;
    std::uint32_t remote_candidates = 0;
    std::uint32_t seconds = 0;
    MissingDevices missing = MissingDevices::Both;
    DeviceFailure device{};
    bool operator==(const Failed&) const = default;
};
//! One JPEG frame of the peer's screen share.
struct StreamFrame {
    std::vector<std::uint8_t> bytes;
    bool window = false;  // the peer said it shares a window; else a screen
    bool operator==(const StreamFrame&) const = default;
};
//! The peer stopped sharing.
struct StreamEnded { bool operator==(const StreamEnded&) const = default; };
//! The local share stopped, or could not start: why. The state says it in words.
struct ShareStopped {
    enum class Why : std::uint8_t {
        NotReady,     // the call's data channel is not there yet
        NoCapture,    // the session was given no screen capture
        NeverOpened,  // the data channel to the peer never opened
        SourceGone,   // the shared window or screen went away
    };
    Why why = Why::SourceGone;
    bool operator==(const ShareStopped&) const = default;
};
struct ShareStats {
    CallStats stats;
    bool operator==(const ShareStats&) const = default;
};
//! The peer muted (true) or unmuted the audio of our share. The session applies it to the
//! system audio of the running share itself (a mute silences it, an unmute gives back the
//! user's own choice); the reducer only tells the user, and never answers it with
//! `SetShareSystemAudio`, which would put the peer's choice over the user's.
struct PeerStreamAudio {
    bool muted = false;
    bool operator==(const PeerStreamAudio&) const = default;
};
//! The local share's capture delivered its first frame: the share really runs now. Until it
//! comes the share is only asked for; `ShareStopped` follows instead when it cannot start.
struct ShareStarted { bool operator==(const ShareStarted&) const = default; };
}  // namespace call_event

//! Kinds 0–10 in this order; `call_event_kind` gives the byte.
using CallEvent = std::variant<call_event::Placed, call_event::Connecting, call_event::Connected, call_event::Ended,
                               call_event::Failed, call_event::StreamFrame, call_event::StreamEnded,
                               call_event::ShareStopped, call_event::ShareStats, call_event::PeerStreamAudio,
                               call_event::ShareStarted>;

inline std::uint8_t call_event_kind(const CallEvent& event) { return static_cast<std::uint8_t>(event.index()); }

//! A monitor or a window to share. `id` names it for as long as it exists and never names two
//! at once: a monitor's output name ("HDMI-1"), a window's X id in hex ("0x3a00007"); never a
//! title, which two windows may share. `title` and a window's `owner` (the program it belongs
//! to, or empty) are only for the picker's row.
struct ShareSource {
    enum class Kind : std::uint8_t { Monitor = 0, Window = 1 };
    Kind kind = Kind::Monitor;
    std::string id;
    std::string title;
    std::string owner{};
    bool operator==(const ShareSource&) const = default;
};

//! The picker row's id: "monitor:" or "window:" followed by the source's `id`.
std::string share_source_id(const ShareSource& source);
//! The source an id names (its title empty): "monitor:…" or "window:…", the rest taken as it
//! is and possibly empty; none for any other text (the prefixes are case-sensitive).
std::optional<ShareSource> parse_share_source_id(std::string_view id);

namespace call_command {
//! Starts sharing `source` (a running share stops first). `ShareStarted` reports the first
//! frame; `ShareStopped` with why it could not start or stopped on its own.
struct StartShare {
    ShareSource source;
    bool system_audio = true;
    bool operator==(const StartShare&) const = default;
};
struct StopShare { bool operator==(const StopShare&) const = default; };
//! Asks the peer to mute (true) or unmute the audio of the stream it sends us.
struct SetRemoteStreamMuted {
    bool muted = false;
    bool operator==(const SetRemoteStreamMuted&) const = default;
};
//! The user's own choice of system audio for the running share; the peer's mute is the
//! session's to apply (see `PeerStreamAudio`).
struct SetShareSystemAudio {
    bool on = false;
    bool operator==(const SetShareSystemAudio&) const = default;
};
//! The user hangs up: the session tells the peer over the call's own connection as it is let go,
//! so the peer learns it without the backend.
struct HangUp { bool operator==(const HangUp&) const = default; };
}  // namespace call_command

using CallCommand = std::variant<call_command::StartShare, call_command::StopShare,
                                 call_command::SetRemoteStreamMuted, call_command::SetShareSystemAudio,
                                 call_command::HangUp>;

namespace call_role {
//! This user places the call from a direct conversation.
struct Caller {
    std::string conversation_id;
    std::string callee_user_id;
    bool operator==(const Caller&) const = default;
};
//! This user accepts an incoming call: `callId` and `offerSdp` of the call record.
struct Callee {
    std::string call_id;
    std::string offer_sdp;  // the JSON text of the caller's session description
    bool operator==(const Callee&) const = default;
};
}  // namespace call_role

using CallRole = std::variant<call_role::Caller, call_role::Callee>;

}  // namespace quorvane::api
