#pragma once
// Requests to the sound player. Playback happens on one thread of its own, started by the
// first request through the starter the window side installs; the rest of the program only posts
// requests, which never block and never fail visibly. Without a starter, or when the thread
// could not be started, every request is dropped.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::platform {

struct SoundRequest {
    enum class Kind : std::uint8_t { MessageSound, StartRingtone, StopRingtone, PlayClip };
    Kind kind = Kind::PlayClip;
    std::vector<std::uint8_t> clip;  // PlayClip: an encoded audio file
    //! The speaker it plays on: the `output_device` setting (an id, or a name saved before
    //! devices had ids); none, or a device not connected: the system default.
    std::optional<std::string> output;
};

//! Hands a request to the running player; false when the player is gone.
using SoundSender = std::function<bool(SoundRequest)>;
//! Starts the player and gives its sender; none when it cannot be started.
using SoundPlayerStarter = std::function<std::optional<SoundSender>()>;

//! Installs the starter (an empty one removes it) and lets go of a player started before, which
//! stops once no request is on its way to it; the next request starts the new one. Safe from any
//! thread.
void install_sound_player(SoundPlayerStarter starter);

//! Stops the clip that plays, if any, then plays `bytes` on `output`; returns at once.
void play_sound_clip(std::vector<std::uint8_t> bytes, std::optional<std::string> output);

//! A burst of messages gives one sound per window that starts at an accepted sound.
inline constexpr std::chrono::milliseconds message_sound_period{800};

//! Lets a message sound through unless the last one it let through is less than `period` old;
//! a swallowed request does not move the window.
class MessageSoundGate {
public:
    explicit MessageSoundGate(std::chrono::steady_clock::duration period = message_sound_period) : period_(period) {}
    bool admit(std::chrono::steady_clock::time_point now);

private:
    std::mutex mutex_;
    std::chrono::steady_clock::duration period_;
    std::optional<std::chrono::steady_clock::time_point> last_;
};

//! The message sound on `output` through the process-wide gate; returns at once.
void request_message_sound(std::optional<std::string> output);
//! Starts the ringtone on `output` (cutting one that rings off) or stops it; returns at once.
void play_ringtone(std::optional<std::string> output);
void stop_ringtone();

}  // namespace quorvane::platform
