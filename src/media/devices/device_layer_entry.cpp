// The entry point of libquorvane-devices.so: the device layer over the classes beside it.
#include "media/devices/device_layer.hpp"

#include "media/devices/audio_device_list.hpp"
#include "media/devices/camera_scan.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "media/devices/qt_camera.hpp"
#include "media/devices/sound_player.hpp"

namespace quorvane::media {
namespace {

class QtDeviceLayer : public DeviceLayerLibrary {
public:
    void bring_up() override { bring_up_audio_devices(); }
    std::vector<platform::AudioDeviceInfo> audio_inputs() override { return lists_.inputs(); }
    std::vector<platform::AudioDeviceInfo> audio_outputs() override { return lists_.outputs(); }
    AudioHosts audio_hosts() override { return {host_, host_}; }
    platform::InviteCameraHandle invite_camera() override { return camera_; }
    std::optional<platform::SoundSender> start_sound_player() override { return media::start_sound_player(); }

private:
    AudioDeviceList lists_{DeviceLayer::Later};
    std::shared_ptr<QtAudioHost> host_ = std::make_shared<QtAudioHost>(DeviceLayer::Later);
    platform::InviteCameraHandle camera_ =
        std::make_shared<CameraScanner>(std::make_shared<QtCameraSource>(DeviceLayer::Later));
};

}  // namespace
}  // namespace quorvane::media

extern "C" __attribute__((visibility("default"))) quorvane::media::DeviceLayerLibrary* quorvane_device_layer() {
    // Made at the first call, on the loading thread; lives until the process ends.
    static quorvane::media::QtDeviceLayer layer;
    return &layer;
}
