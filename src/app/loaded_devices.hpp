#pragma once
// The device layer (media/devices/device_layer.hpp) loaded from its library at the first use,
// with stand-ins for the loop that load it when a call, a sound, a device list or the camera
// first asks. The start-up brings it up on the UI thread once the user is past the sign-in
// screens; a use before that loads it on the asking thread. A library that cannot be loaded is
// logged once, and every device then reports that there is none.
//
// The program carries the library inside itself (embedded_device_layer), so it stays one file
// that an update replaces whole: at the first use the copy is opened from memory.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "media/devices/device_layer.hpp"
#include "platform/desktop.hpp"

namespace quorvane::app {

class LoadedDevices : public std::enable_shared_from_this<LoadedDevices> {
public:
    //! The library from a file.
    explicit LoadedDevices(std::filesystem::path file) : source_(std::move(file)) {}
    //! The library from a copy of its file in memory, which must outlive this.
    explicit LoadedDevices(std::span<const std::byte> image) : source_(image) {}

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
    std::variant<std::filesystem::path, std::span<const std::byte>> source_;
    mutable std::mutex mutex_;
    bool tried_ = false;
    media::DeviceLayerLibrary* library_ = nullptr;
    std::string failure_;
};

//! The library's file as built into the program.
std::span<const std::byte> embedded_device_layer();

}  // namespace quorvane::app
