#pragma once
// Calls, voice channels and screen sharing: the controls of the voice room, the call card, the
// screen-share picker and the live stream tile, and the outcome of call requests.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/client/failure.hpp"
#include "records/call_media.hpp"
#include "records/voice_room.hpp"
#include "state/area_variant.hpp"
#include "state/areas/room_line.hpp"

namespace quorvane {

namespace msg {
// The voice room of a voice channel.
//! Joins the voice room of the open channel.
struct JoinVoice {};
struct LeaveVoice {};
//! A join or leave answered: the joined channel's id after a join, none after a leave; or why it
//! did not hold.
struct VoiceJoinLeaveDone {
    std::expected<std::optional<std::string>, RoomLine> result;
    //! The channel a join asked for; none for a leave.
    std::optional<std::string> join_asked{};
};
//! One event of the voice room's session, forwarded in order by "room-voice:{channel}" with the
//! room's channel.
struct SubscriptionStreamEvent { api::VoiceRoomEvent event; std::string channel_id; };
//! One participant's playback volume as the slider gives it; the reducer holds it to 0 … 5.
struct SetPeerVolume { std::string user_id; float volume = 0; };

// The one-to-one call.
//! Calls the other member of the open direct conversation.
struct StartCall {};
struct AcceptIncomingCall {};
//! Declines the ringing call.
struct RespondCall {};
//! Hangs up, or cancels the outgoing call.
struct EndCall {};
struct ToggleMicMute {};
//! "MUTE ALL": unmutes both the microphone and the output when both are muted, else mutes both.
struct ToggleMuteAll {};
struct ToggleOutputMute {};
//! Which of the call's own requests a `CallRequestDone` answers.
enum class CallRequest : std::uint8_t { Decline, HangUp };
//! A call request ended (and the device announcement after a sign-in): none, or why not.
struct CallRequestDone {
    std::optional<client::Failure> error;
    //! The call a decline or hang-up was refused for (a 4xx): the backend holds no such call for
    //! this user any more.
    std::optional<std::string> gone_call{};
    CallRequest request = CallRequest::Decline;
};
//! One event of the running call session, forwarded in order by the call subscription with
//! the session's key.
struct CallMediaEvent { api::CallEvent event; std::string call_key; };

// Screen sharing and the peer's live stream.
//! Opens the source picker (and lists the sources), or closes it.
struct ToggleSharePicker {};
//! The screens and windows that can be shared, monitors first. `notice` says why a kind is
//! missing ("Window sharing needs an X11 session."), or is empty.
struct ShareSourcesLoaded {
    std::vector<api::ShareSource> sources;
    std::string notice;
};
//! The source chosen in the picker: "monitor:" or "window:" and the source's id, as the row
//! carries it; read by the reducer, never by the sender.
struct PickShareSource { std::string source_id; };
//! Stops the local share.
struct StopSharing {};
//! Enlarges the live stream tile, or shrinks it back.
struct ToggleStreamEnlarged {};
//! Mutes the watched stream's sound, or unmutes it.
struct ToggleStreamMuted {};
//! Switches system audio for sharing on or off.
struct ToggleSystemAudio {};
}  // namespace msg

using CallsMsgVariant = std::variant<msg::JoinVoice, msg::LeaveVoice, msg::VoiceJoinLeaveDone, msg::SubscriptionStreamEvent,
                                     msg::SetPeerVolume, msg::StartCall, msg::AcceptIncomingCall,
                                     msg::RespondCall, msg::EndCall, msg::ToggleMicMute, msg::ToggleMuteAll,
                                     msg::ToggleOutputMute, msg::CallRequestDone, msg::CallMediaEvent,
                                     msg::ToggleSharePicker, msg::ShareSourcesLoaded, msg::PickShareSource,
                                     msg::StopSharing, msg::ToggleStreamEnlarged, msg::ToggleStreamMuted, msg::ToggleSystemAudio>;
using CallsMsg = AreaVariant<CallsMsgVariant>;

}  // namespace quorvane
