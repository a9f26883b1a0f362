#pragma once
// "audio-devices": while the user settings are open, the audio device lists are read again on a
// short beat, so a headset plugged in or pulled out shows without reopening the page. Qt 6.4 on
// PulseAudio keeps its lists current but signals no device that comes or goes, so they are
// read, not waited for; a reading costs a copy of two short lists.
#include <chrono>
#include <vector>

#include "platform/desktop.hpp"
#include "runtime/timer.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::subscriptions {

inline constexpr std::chrono::milliseconds device_list_period{500};

struct DeviceLists {
    std::vector<platform::AudioDeviceInfo> inputs;
    std::vector<platform::AudioDeviceInfo> outputs;
    bool operator==(const DeviceLists&) const = default;
};

//! Reads `desktop`'s lists at once and then every `period`, and posts `AudioDevicesListed` each
//! time they differ from what was last shown (`shown` at the start). Ends when the app channel
//! closes.
runtime::Task<void> watch_audio_devices(AppSender tx, platform::DesktopHandle desktop, DeviceLists shown,
                                        runtime::Clock::duration period = device_list_period);

}  // namespace quorvane::subscriptions
