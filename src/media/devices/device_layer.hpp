#pragma once
// The device layer as the private library libquorvane-devices.so gives it: Qt Multimedia's audio
// devices and camera, the libpulse streams, the sound player and the invite scanner's QR reader
// (ZXing). The program loads it when it is first needed (app/loaded_devices.hpp), so a start
// that shows only the sign-in screen maps none of these libraries. Header only: both sides see
// the same interface, and nothing crosses the boundary but these calls and the platform types.
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio_input.hpp"
#include "platform/audio_output.hpp"
#include "platform/invite_camera.hpp"
#include "platform/sound_requests.hpp"

namespace quorvane::media {

//! One audio host seen through both of its interfaces.
struct AudioHosts {
    std::shared_ptr<platform::AudioHost> input;
    std::shared_ptr<platform::AudioOutputHost> output;
};

class DeviceLayerLibrary {
public:
    virtual ~DeviceLayerLibrary() = default;
    //! Brings up Qt's device layer on the calling thread, which it then lives on.
    virtual void bring_up() = 0;
    virtual std::vector<platform::AudioDeviceInfo> audio_inputs() = 0;
    virtual std::vector<platform::AudioDeviceInfo> audio_outputs() = 0;
    //! The one audio host of the process.
    virtual AudioHosts audio_hosts() = 0;
    //! The invite scanner on the first camera.
    virtual platform::InviteCameraHandle invite_camera() = 0;
    //! Starts the sound player thread; none when it cannot be started.
    virtual std::optional<platform::SoundSender> start_sound_player() = 0;
};

//! The library's file name (the program carries it inside itself) and its one entry point.
inline constexpr const char* device_layer_file = "libquorvane-devices.so";
inline constexpr const char* device_layer_entry = "quorvane_device_layer";
using DeviceLayerEntry = DeviceLayerLibrary* (*)();

}  // namespace quorvane::media
