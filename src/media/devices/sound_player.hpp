#pragma once
// The sound player on Qt Multimedia: the thread "quorvane-audio" with its own event loop, which
// plays the built-in message sound (each on its own voice, overlapping), the looping ringtone
// (one at a time) and fetched audio clips (one at a time), each on the speaker its request names
// (the chosen one, else the default output).
#include <optional>

#include "platform/sound_requests.hpp"

namespace quorvane::media {

//! Starts the player thread and gives the sender of its requests; none when the thread cannot be
//! started. The thread lives until the process ends. Needs the application object.
std::optional<platform::SoundSender> start_sound_player();

}  // namespace quorvane::media
