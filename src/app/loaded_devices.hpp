#pragma once
// The device layer (media/devices/device_layer.hpp) loaded from its library at the first use,
// with stand-ins for the loop that load it when a call, a sound, a device list or the camera
// first asks. The start-up brings it up on the UI thread once the user is past the sign-in
// screens; a use before that loads it on the asking thread. A library that cannot be loaded is
// logged once, and every device then reports that there is none.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/devices/device_layer.hpp"
#include "platform/desktop.hpp"

namespace quorvane::app {

class LoadedDevices : public std::enable_shared_from_this<LoadedDevices> {
public:
    explicit LoadedDevices(std::filesystem::path file) : file_(std::move(file)) {}

    //! The layer, loaded at the first call from any thread; null when it cannot be loaded.
    media::DeviceLayerLibrary* library();
    //! Loads the layer and brings Qt's device layer up on the calling thread (the UI thread).
    void bring_up();
    //! Whether the library has been loaded (by any call).
    bool loaded() const;
    //! Why it could not be loaded; empty while it loads or did.
    std::string failure() const;

    //! Stand-ins that load the layer at their first call.
    platform::AudioHostHandle audio_host();
    platform::InviteCameraHandle invite_camera();
    std::optional<platform::SoundSender> start_sound_player();
    std::vector<platform::AudioDeviceInfo> audio_inputs();
    std::vector<platform::AudioDeviceInfo> audio_outputs();

private:
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    bool tried_ = false;
    media::DeviceLayerLibrary* library_ = nullptr;
    std::string failure_;
};

//! The library's place: beside the program.
std::filesystem::path device_layer_path(const std::filesystem::path& executable);

}  // namespace quorvane::app
