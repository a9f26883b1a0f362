#include "media/devices/audio_device_list.hpp"

#include <QAudioDevice>
#include <QMediaDevices>

namespace quorvane::media {

namespace {
std::vector<std::string> names(const QList<QAudioDevice>& devices) {
    std::vector<std::string> out;
    for (const auto& d : devices) out.push_back(d.description().toStdString());
    return out;
}
}  // namespace

void bring_up_audio_devices() { (void)QMediaDevices::audioInputs(); }

AudioDeviceList::AudioDeviceList(DeviceLayer layer) {
    if (layer == DeviceLayer::BringUpNow) bring_up_audio_devices();
}

std::vector<std::string> AudioDeviceList::inputs() const { return names(QMediaDevices::audioInputs()); }

std::vector<std::string> AudioDeviceList::outputs() const { return names(QMediaDevices::audioOutputs()); }

}  // namespace quorvane::media
