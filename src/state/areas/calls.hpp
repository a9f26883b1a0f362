#pragma once
// The calls area: the one-to-one call, its screen share and the joined voice room.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/call_media.hpp"
#include "records/call_records.hpp"
#include "records/share_feed.hpp"
#include "records/user_records.hpp"
#include "records/voice_controls.hpp"
#include "runtime/sender.hpp"
#include "state/areas/call_line.hpp"
#include "state/areas/mono_clock.hpp"
#include "state/areas/room_line.hpp"

namespace quorvane {

//! The joined voice channel, its room's status line and who is in the voice room shown.
struct VoiceState {
    std::optional<std::string> voice_channel_id;
    //! Where the joined room is, as its session last said (`status::room_line_text`).
    std::optional<RoomLine> room_line;
    //! The room's last failure, which the conversation's line says while it is `RoomFailed`.
    std::optional<RoomLine> room_failure;
    std::vector<api::UserBrief> voice_participants;
    //! The last join that did not hold: its channel shows why on its voice line until the next
    //! try, a join or a leave.
    struct Refusal {
        std::string channel_id;
        RoomLine line;
        bool operator==(const Refusal&) const = default;
    };
    std::optional<Refusal> join_refused;
};

//! The receiving end of the running call's command channel, until the call task takes it.
using CallCommandSlot = runtime::ReceiverSlot<api::CallCommand>;

//! The screen share of the running call: the picker, the user's own share and the peer's
//! stream as far as the state keeps them (its frames and statistics take the side path).
struct ScreenShareState {
    bool share_picker_open = false;
    //! As the last listing gave them; kept while the picker closes, so it opens with them.
    std::vector<api::ShareSource> share_sources;
    //! The session reported that the capture runs; asking for a share does not set it.
    bool screen_sharing = false;
    //! The user's choice of system audio with a share; it outlives calls, and the peer's mute
    //! never changes it (the session applies that mute on its own).
    bool share_system_audio = false;
    //! The sound of the peer's stream is muted here (the peer was asked to stop sending it).
    bool stream_audio_muted = false;
    //! Why the user's last share stopped on its own, which the conversation's line says while it
    //! is `ShareStopped`.
    std::optional<api::call_event::ShareStopped::Why> stopped_why{};
    bool live_stream_enlarged = false;
    bool operator==(const ScreenShareState&) const = default;
};

//! The one-to-one call.
struct CallState {
    //! Where the call is, or how the last one ended; the call band says it while a call runs.
    std::optional<CallLine> call_line;
    //! How the last call ended, said above the composer ("Call declined"); the next call clears it.
    std::optional<CallLine> end_line;
    //! An end line that is said a few seconds only (a refusal of a call the backend no longer
    //! holds): when it goes.
    std::optional<MonoClock::time_point> end_line_until;
    //! The call that ended without a word (the backend ended it, or the peer hung up): whom it
    //! was with and when (ms). The peer's presence turning offline just after says why.
    struct QuietEnd {
        std::string peer_id;
        std::int64_t at_ms = 0;
        bool media_ran = false;  // the call's media had connected
    };
    std::optional<QuietEnd> quiet_end;
    //! The other order: the peer's presence turned offline while the call still ran (its media
    //! flowing); the call's quiet end just after is said by that word.
    std::optional<QuietEnd> gone_word;
    std::optional<api::MyCall> my_call;  // as the call subscription last reported it
    //! The call this user placed, shown until its session ends: the backend reports a call to
    //! the callee only.
    std::optional<api::MyCall> placed_call;
    //! The local call session that should run, and its subscription key ("caller-{ms}" or
    //! "callee-{call id}"); both present or both absent.
    std::optional<api::CallRole> active_call;
    std::optional<std::string> call_key;
    //! The running session's media connected: the call is up between the two sides, whatever
    //! presence says of them.
    bool media_connected = false;
    //! This side's server link went down while the running session was on: the backend's end
    //! of the call that follows is this side's cut, not the other side's.
    bool own_link_lost = false;
    //! The ringtone was asked to sound and not to stop since.
    bool ringtone_on = false;
    //! The call the user answered or declined here: it rings no more, whatever is reported of it.
    std::optional<std::string> silenced_call;
    //! The switches the mute controls flip, read live by the microphone and speaker of the
    //! session they were given to. Each call gets new ones, live; a joined room and a sign-out
    //! clear them in place.
    api::SharedFlag mic_muted = std::make_shared<std::atomic<bool>>(false);
    api::SharedFlag speaker_muted = std::make_shared<std::atomic<bool>>(false);
    //! The voice room's own switches while a call has its own: the room keeps what the user set
    //! there, and they are the controls' again once the call session ends.
    struct HeldSwitches {
        api::SharedFlag mic_muted;
        api::SharedFlag speaker_muted;
    };
    std::optional<HeldSwitches> room_switches;
    //! Commands to the running call session; the slot holds the other end until it starts.
    std::optional<runtime::Sender<api::CallCommand>> call_command_tx;
    std::shared_ptr<CallCommandSlot> call_command_rx = std::make_shared<CallCommandSlot>();
    //! The screen share's side path: the call subscription writes the peer's frames and the
    //! statistics into it, the window reads them on a timer. One for every call.
    std::shared_ptr<api::ShareFeed> share_feed = std::make_shared<api::ShareFeed>();

    //! A new command channel for the next session: the old session sees its commands end.
    void open_call_channel();
    //! The switches a voice room session reads.
    HeldSwitches room_reads() const { return room_switches.value_or(HeldSwitches{mic_muted, speaker_muted}); }

    ScreenShareState share;
};

}  // namespace quorvane
