/*
 * Asks Qt for its device lists on each call and converts them to id and description pairs, which
 * the lookup of a chosen output also searches.
 */
#include "media/devices/audio_device_list.hpp"

#include <QAudioDevice>
#include <QMediaDevices>

namespace quorvane::media {

namespace {
std::vector<platform::AudioDeviceInfo> listed(const QList<QAudioDevice>& devices) {
    std::vector<platform::AudioDeviceInfo> out;
    out.reserve(static_cast<std::size_t>(devices.size()));
    for (const auto& d : devices) out.push_back({d.id().toStdString(), d.description().toStdString()});
    return out;
}
}  // namespace

std::optional<QAudioDevice> named_output(const std::optional<std::string>& chosen) {
    if (!chosen) return std::nullopt;
    const auto outputs = QMediaDevices::audioOutputs();
    // The position found in the converted list fits `outputs` because both come from the same
    // snapshot; asking Qt again here could give a different order.
    if (const auto at = platform::find_chosen_device(listed(outputs), *chosen)) return outputs[static_cast<qsizetype>(*at)];
    return std::nullopt;
}

// The list itself is thrown away; asking for it is what makes Qt load its device layer.
void bring_up_audio_devices() { (void)QMediaDevices::audioInputs(); }

AudioDeviceList::AudioDeviceList(DeviceLayer layer) {
    if (layer == DeviceLayer::BringUpNow) bring_up_audio_devices();
}

std::vector<platform::AudioDeviceInfo> AudioDeviceList::inputs() const { return listed(QMediaDevices::audioInputs()); }

std::vector<platform::AudioDeviceInfo> AudioDeviceList::outputs() const { return listed(QMediaDevices::audioOutputs()); }

}  // namespace quorvane::media
