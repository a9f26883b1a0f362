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

AudioDeviceList::AudioDeviceList() : devices_(new QMediaDevices(this)) {
    refresh();
    connect(devices_, &QMediaDevices::audioInputsChanged, this, [this] { refresh(); });
    connect(devices_, &QMediaDevices::audioOutputsChanged, this, [this] { refresh(); });
}

void AudioDeviceList::refresh() {
    auto in = names(QMediaDevices::audioInputs());
    auto out = names(QMediaDevices::audioOutputs());
    std::lock_guard lock(mutex_);
    inputs_ = std::move(in);
    outputs_ = std::move(out);
}

std::vector<std::string> AudioDeviceList::inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

std::vector<std::string> AudioDeviceList::outputs() const {
    std::lock_guard lock(mutex_);
    return outputs_;
}

}  // namespace quorvane::media
