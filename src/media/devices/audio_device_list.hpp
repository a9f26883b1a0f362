#pragma once
// The audio devices as Qt Multimedia lists them, for the voice settings: read from any thread,
// asked afresh each time. Qt 6.4 on PulseAudio keeps its lists current but signals no device
// that comes or goes, so whoever shows them reads them again while they are on show.
#include <optional>
#include <string>
#include <vector>

#include <QAudioDevice>

#include "platform/audio_input.hpp"

namespace quorvane::media {

//! Brings up Qt's device layer: loads the media plugin and connects to the sound server. Its
//! first use decides the thread it lives on, so call it on the UI thread.
void bring_up_audio_devices();

//! Whether a constructor brings the device layer up, or leaves it to a later
//! `bring_up_audio_devices` (the start-up does, after the window's first frame).
enum class DeviceLayer { BringUpNow, Later };

//! The output the setting `chosen` names (`platform::find_chosen_device`); none when nothing is
//! chosen or the choice is gone, which means the sound server's default.
std::optional<QAudioDevice> named_output(const std::optional<std::string>& chosen);

class AudioDeviceList {
public:
    //! Create it on the UI thread.
    explicit AudioDeviceList(DeviceLayer layer = DeviceLayer::BringUpNow);
    //! Each device's id and description, in the layer's order.
    std::vector<platform::AudioDeviceInfo> inputs() const;
    std::vector<platform::AudioDeviceInfo> outputs() const;
};

}  // namespace quorvane::media
