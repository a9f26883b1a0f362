#pragma once
// Requests to the sound player. Playback happens on one thread of its own, started by the
// first request through the starter the window side installs; the rest of the program only posts
// requests, which never block and never fail visibly. Without a starter, or when the thread
// could not be started, every request is dropped.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorvane::platform {

struct SoundRequest {
    enum class Kind : std::uint8_t { MessageSound, StartRingtone, StopRingtone, PlayClip };
    Kind kind = Kind::PlayClip;
    std::vector<std::uint8_t> clip;  // PlayClip: an encoded audio file
};

//! Hands a request to the running player; false when the player is gone.
using SoundSender = std::function<bool(SoundRequest)>;
//! Starts the player and gives its sender; none when it cannot be started.
using SoundPlayerStarter = std::function<std::optional<SoundSender>()>;

//! Installs the starter (an empty one removes it) and forgets a player started before, so the
//! next request starts the new one. Safe from any thread.
void install_sound_player(SoundPlayerStarter starter);

//! Stops the clip that plays, if any, then plays `bytes`; returns at once.
void play_sound_clip(std::vector<std::uint8_t> bytes);

}  // namespace quorvane::platform
