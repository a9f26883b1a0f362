#pragma once
// What the computer plays, as an input: the sound server's monitor of its default output,
// opened on libpulse (PulseAudio, or PipeWire's PulseAudio service). Qt Multimedia lists no
// monitor sources, so a share's system audio comes from here.
#include <memory>

#include "platform/audio_input.hpp"

namespace quorvane::media {

//! The monitor of whatever output is the default when its stream starts. Its configuration is
//! what the server is asked for: mono 32-bit float at 24 kHz (the server mixes down and
//! resamples), in 20 ms steps with two held. Building fails with the server's text when it
//! cannot be reached. Its streams go through `pulse`.
class PulseShare;
platform::AudioInputHandle default_output_monitor(std::shared_ptr<PulseShare> pulse);

}  // namespace quorvane::media
