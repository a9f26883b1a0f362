#pragma once
// Task requests of the one-to-one call (the decline and the two hang-ups; accepting is the call
// session's own request) and of the voice rooms (join, after the sound devices are looked up,
// and leave).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/audio_input.hpp"
#include "state/area_variant.hpp"
#include "state/jobs/call.hpp"

namespace quorvane {

//! The single-call tasks of calls and voice rooms (`job::Call`, read in src/tasks/call_tasks.cpp);
//! the call's end with `CallRequestDone`, the room's with `VoiceJoinLeaveDone`.
enum class CallsTask : std::uint8_t {
    Decline,           // "calls:respond" with `accept` false; the failure text as it came
    DeclineUnheard,    // "calls:respond" with `accept` false for a call that never rang here; never an error
    EndCall,           // "calls:endCall" on hang-up or cancel, sent again until the backend takes it; the failure text as it came
    EndFailedCall,     // as EndCall, after the media failed or of a call no session carries on; never an error
    JoinVoice,         // "voice:join"; hands back the channel (`target_id`); the failure cleaned
    LeaveVoice,        // "voice:leave"; the failure cleaned
};

namespace job {
//! Lists the screens and windows to share, on a blocking thread; ends with `ShareSourcesLoaded`.
struct ListShareSources {};
//! Joins a voice room once the sound server offers a microphone and a speaker (the chosen ones,
//! else the defaults), looked up on a blocking thread: only then does `join` reach the backend.
//! Without them `VoiceJoinLeaveDone` refuses the join with what is missing.
struct JoinVoiceRoom {
    Call<CallsTask> join;
    platform::AudioHostHandle audio;  // the device layer that records also plays; none without one
    std::optional<std::string> input_device;
    std::optional<std::string> output_device;
};
}  // namespace job

using CallsJobVariant = std::variant<job::Call<CallsTask>, job::ListShareSources, job::JoinVoiceRoom>;
//! Its copies, moves and destruction are compiled once, in jobs/calls.cpp.
using CallsJob = AreaVariant<CallsJobVariant>;

}  // namespace quorvane
