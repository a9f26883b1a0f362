#pragma once
// The voice-note tasks: opening the microphone and stopping it for the recording. Both do their
// device work on a blocking thread of their own, so the network thread never waits for a device.
#include <chrono>

#include "runtime/asio.hpp"
#include "state/jobs/messages.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::tasks {

//! How long a stop waits for a start that is still opening the microphone: longer than the
//! start's own wait for its stream.
inline constexpr std::chrono::seconds voice_note_stop_wait{10};

//! `start_microphone` with the input device; the recorder goes into the slot (a recorder
//! already there is released). `VoiceNoteStarted` with what did not open, or a microphone that
//! could not start ("recorder task panicked: …") when the blocking job failed.
runtime::Task<StateMsg> task_blocking_b(job::StartVoiceNote j);
//! Takes the recorder out of the slot and finishes it. `VoiceNoteFinished` with the WAV
//! bytes; none without a recorder, without samples, or when the blocking job failed.
runtime::Task<StateMsg> task_blocking_a(job::FinishVoiceNote j);

}  // namespace quorvane::tasks
